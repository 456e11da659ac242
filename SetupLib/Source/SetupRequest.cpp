/*
 * Builds set-up URLs from the device's address, sends GETs and POSTs to them, and checks JSON
 * replies. The URL is made anew for each request, so a new address in the shared record applies
 * from the next one on. When no URL can be made, the request ends through failWithoutSending with
 * an unsupported-URL error.
 */
#include "SetupLib/Source/SetupRequest.h"

#include "SetupLib/Source/NetworkRequestError.h"
#include "platform/core/Format.h"
#include "platform/net/Ipv4Address.h"
#include "platform/net/UrlError.h"

SetupRequest::SetupRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device)
    : NetworkRequest(std::move(userAgent)), device_(std::move(device)) {}

namespace {

// The set-up API's base as text, so that a request's URL is formatted and parsed once.
std::optional<std::string> setupBaseText(const SetupPlixDevice& device) {
  const auto& address = device.ipAddress();
  // Parsing serves only as a check; the address goes into the URL as the text it was given as. A
  // host name yields no base.
  if (!address || !platform::Ipv4Address::parse(*address)) return std::nullopt;
  // Uses port 8008, not the service port 8009 that the record carries.
  return platform::format("http://%@:%d/setup", *address, SetupRequest::kSetupPort);
}

}  // namespace

std::optional<platform::Url> SetupRequest::setupURLForDevice(const SetupPlixDevice& device) {
  const auto base = setupBaseText(device);
  return base ? platform::Url::parse(*base) : std::nullopt;
}

std::optional<platform::Url> SetupRequest::setupURL() const {
  return device_ ? setupURLForDevice(*device_) : std::nullopt;
}

std::optional<platform::Url> SetupRequest::urlForPath(std::string_view path) {
  const auto base = device_ ? setupBaseText(*device_) : std::nullopt;
  if (!base) return std::nullopt;
  // The slash is added here, so path must come without a leading one.
  return platform::Url::parse(platform::format("%@/%@", *base, path));
}

void SetupRequest::performSetupGet(std::string_view path, double timeout, int32_t maxResponseSize) {
  if (const auto url = urlForPath(path))
    performHTTPGet(*url, timeout, maxResponseSize);
  else
    failWithoutSending(platform::UrlError::make(platform::UrlError::kUnsupportedUrl));
}

void SetupRequest::performSetupPost(std::string_view path, const std::optional<MimeData>& data,
                                    double timeout, int32_t maxResponseSize) {
  if (const auto url = urlForPath(path))
    performHTTPPost(*url, data, timeout, maxResponseSize);
  else
    failWithoutSending(platform::UrlError::make(platform::UrlError::kUnsupportedUrl));
}

long SetupRequest::parseJSONReply(int statusCode, const std::optional<MimeData>& data,
                                  platform::Json& value, ReplyShape shape) {
  // The status is judged before the body, so an error page with status 500 gives code 2, not 4.
  if (statusCode != 200) return NetworkRequestError::kNetworkIOError;
  if (!data || data->type() != "application/json")
    return NetworkRequestError::kInvalidResponseReceived;
  auto parsed = parseJSON(data->textData());
  if (!parsed || (shape == ReplyShape::kObject && !parsed->is_object()) ||
      (shape == ReplyShape::kArray && !parsed->is_array()))
    return NetworkRequestError::kInvalidResponseReceived;
  // Written only on success; with an error code the caller's value keeps its former content.
  value = std::move(*parsed);
  return 0;
}
