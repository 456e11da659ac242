/*
 * Fetches a JSON array of networks from a device and turns its objects into WiFiNetwork records.
 * execute() sends the GET, and processResponse() parses the reply and builds each record through
 * networkFromJSON().
 */
#include "SetupLib/Source/WiFiNetworkListRequest.h"

#include "SetupLib/Source/SetupJsonLookup.h"
#include "platform/core/JsonLookup.h"

WiFiNetworkListRequest::WiFiNetworkListRequest(std::string userAgent,
                                               std::shared_ptr<SetupPlixDevice> device,
                                               std::string path, bool withScanFields)
    : SetupRequest(std::move(userAgent), std::move(device)),
      path_(std::move(path)),
      withScanFields_(withScanFields) {}

void WiFiNetworkListRequest::execute() {
  performSetupGet(path_, kTimeout);
}

long WiFiNetworkListRequest::processResponse(int statusCode, const platform::Url&,
                                             const platform::HttpHeaders&,
                                             const std::optional<MimeData>& data) {
  platform::Json list;
  // A non-zero code returns before the list is cleared, so a bad reply leaves the networks of an
  // earlier good one in place.
  if (const long code = parseJSONReply(statusCode, data, list, ReplyShape::kArray)) return code;
  networks_.clear();
  for (const auto& element : list) {
    if (element.is_object()) networks_.push_back(networkFromJSON(element));
  }
  return 0;
}

WiFiNetwork WiFiNetworkListRequest::networkFromJSON(const platform::Json& element) const {
  WiFiNetwork network;
  network.setSsid(setup_stringForKey(element, "ssid"));
  network.setAuthType(setup_integerForKey(element, "wpa_auth"));
  // Looked up by hand so that a missing or non-numeric cipher stays none and remains distinct from
  // a reported 0, which is WPACipherUnknown.
  if (const auto cipher = element.find("wpa_cipher");
      cipher != element.end() && cipher->is_number()) {
    // Truncated and clamped: a number beyond a long does not convert as it is.
    network.setCipherType(platform::jsonInteger(&*cipher));
  }
  network.setWpaID(setup_integerForKey(element, "wpa_id"));
  // Without scan fields the address stays none and the signal level stays 0, which is then no
  // measurement.
  if (withScanFields_) {
    network.setAddress(setup_stringForKey(element, "bssid"));
    network.setSignalLevel(setup_integerForKey(element, "signal_level"));
  }
  return network;
}
