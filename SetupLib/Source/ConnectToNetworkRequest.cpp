/*
 * Turns a WiFiNetwork into a JSON object and posts it to the device, leaving out optional fields
 * the network doesn't have.
 */
#include "SetupLib/Source/ConnectToNetworkRequest.h"

ConnectToNetworkRequest::ConnectToNetworkRequest(std::string userAgent,
                                                 std::shared_ptr<SetupPlixDevice> device,
                                                 WiFiNetwork network)
    : SetupRequest(std::move(userAgent), std::move(device)), network_(std::move(network)) {}

platform::Json ConnectToNetworkRequest::body() const {
  platform::Json body = platform::Json::object();
  // A missing optional leaves its key out altogether rather than sending a null.
  if (network_.ssid()) body["ssid"] = *network_.ssid();
  body["wpa_auth"] = network_.authType();
  if (network_.cipherType()) body["wpa_cipher"] = *network_.cipherType();
  body["wpa_id"] = network_.wpaID();
  // Sent as the number 1 or 0, not as a JSON boolean.
  body["scan_ssid"] = network_.scanSSID() ? 1 : 0;
  if (network_.password()) {
    body[network_.passwordIsBase64() ? "enc_passwd" : "passwd"] = *network_.password();
  }
  return body;
}

void ConnectToNetworkRequest::execute() {
  performSetupPost("connect_wifi", MimeData::mimeDataWithJSONObject(body()), kTimeout);
}
