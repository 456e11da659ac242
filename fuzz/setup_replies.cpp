// The set-up API's other JSON replies. The first byte picks the request, the rest is the body
// of its "200 OK" reply.
#include <array>
#include <functional>

#include "SetupLib/Source/GetAppDeviceIDRequest.h"
#include "SetupLib/Source/GetConfiguredNetworksRequest.h"
#include "SetupLib/Source/GetLogReportRequest.h"
#include "SetupLib/Source/GetScannedNetworksRequest.h"
#include "SetupLib/Source/GetSupportedLocalesRequest.h"
#include "SetupLib/Source/GetSupportedTimeZonesRequest.h"
#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/SaveWiFiRequest.h"
#include "SetupLib/Source/SendLogReportRequest.h"
#include "fuzz/FuzzSupport.h"

namespace {

// A request whose reply handling the target calls directly, as the request does on a reply.
template <class Request>
class Replied : public Request {
 public:
  using Request::processResponse;
  using Request::Request;
};

// Builds a fresh request, hands it the body as a 200 reply and returns it, so that the caller can
// read what the reply left behind. The args follow the two fixed constructor arguments. The result
// of processResponse is dropped, so accessors are read even after a body the request refused.
template <class Request, class... Args>
std::shared_ptr<Replied<Request>> answered(const std::string& body, Args&&... args) {
  auto request = std::make_shared<Replied<Request>>(
      "fuzz/1.0", std::make_shared<SetupPlixDevice>("192.0.2.7"), std::forward<Args>(args)...);
  // Parsed once per process and shared by each instantiation's later calls; the dereference relies
  // on this literal being a valid URL.
  static const auto url = *platform::Url::parse("http://192.0.2.7:8008/setup/reply");
  (void)request->processResponse(200, url, {}, MimeData::withTextData(body, "application/json"));
  return request;
}

void describeNetworks(const std::vector<WiFiNetwork>& networks) {
  // An empty list does nothing. The comparison with a default network runs the equality operator
  // on whatever values the reply produced.
  for (const auto& network : networks) {
    (void)network.signalLevelAsPercentage();
    (void)(network == WiFiNetwork());
  }
}

// The order is part of the input format: moving an entry changes which request a stored input
// reaches.
const std::array<std::function<void(const std::string&)>, 8> kReplies = {
    [](const std::string& body) {
      (void)answered<GetAppDeviceIDRequest>(body, "A1")->appDeviceId();
    },
    [](const std::string& body) {
      // The named pointer keeps the request alive through the loop; a temporary in the range
      // expression could be destroyed before the first pass.
      const auto request = answered<GetSupportedLocalesRequest>(body);
      for (const auto& locale : request->locales()) (void)locale.description();
    },
    [](const std::string& body) {
      const auto request = answered<GetSupportedTimeZonesRequest>(body);
      for (const auto& zone : request->timeZones()) (void)zone.description();
    },
    [](const std::string& body) { (void)answered<SaveWiFiRequest>(body, true)->setupState(); },
    [](const std::string& body) {
      (void)answered<SendLogReportRequest>(body, "6D3F1A52-0000-4000-8000-000000000001")
          ->deviceReportID();
    },
    [](const std::string& body) {
      // No named pointer is needed here, since the temporary request lives until the whole call
      // has returned.
      describeNetworks(answered<GetScannedNetworksRequest>(body)->networks());
    },
    [](const std::string& body) {
      describeNetworks(answered<GetConfiguredNetworksRequest>(body)->networks());
    },
    [](const std::string& body) { (void)answered<GetLogReportRequest>(body)->report(); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::formatAndDropLogLines<PlixLoggerDelegate>(PlixLogger::sharedInstance());
  // A first byte of 13 gives 13 % 8 = 5, the scanned networks. A one-byte input is valid and gives
  // an empty body.
  kReplies[data[0] % kReplies.size()](fuzz::text(data + 1, size - 1));
  return 0;
}
