#include "SetupLib/Source/GetDeviceInfoRequest.h"

#include "SetupLib/Source/NetworkRequestError.h"

GetDeviceInfoRequest::GetDeviceInfoRequest(std::string userAgent,
                                           std::shared_ptr<SetupPlixDevice> device, long options,
                                           std::optional<std::string> nonce)
    : SetupRequest(std::move(userAgent), std::move(device)),
      options_(options),
      nonce_(std::move(nonce)) {}

std::string GetDeviceInfoRequest::path() const {
  std::string path = "sorvik_info";
  if (options_ == 0) return path;
  const bool detail = options_ & kOptionDetail;
  const bool sign = options_ & kOptionSign;
  path += "?options=";
  if (detail) path += "detail";
  if (detail && sign) path += ",";
  if (sign) path += "sign";
  // The nonce goes as the caller made it; a text that is no valid query makes no URL, and the
  // request then fails without being sent.
  if (sign && nonce_) path += "&nonce=" + *nonce_;
  return path;
}

void GetDeviceInfoRequest::execute() {
  performSetupGet(path(), kTimeout);
}

long GetDeviceInfoRequest::processResponse(int statusCode, const platform::Url&,
                                           const platform::HttpHeaders&,
                                           const std::optional<MimeData>& data) {
  platform::Json info;
  if (const long code = parseJSONReply(statusCode, data, info)) return code;
  // A reply that is JSON but no object is as unusable as one that is no JSON at all.
  if (!device()->updateWithDeviceInfo(info)) return NetworkRequestError::kInvalidResponseReceived;
  return 0;
}
