#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "SetupLib/Source/NetworkRequest.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/Url.h"

// A call of a device's local set-up API: http://<device address>:8008/setup/<path>.
class SetupRequest : public NetworkRequest {
 public:
  static constexpr int kSetupPort = 8008;
  static constexpr int32_t kDefaultMaxResponseSize = 16384;

  SetupRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device);

  // The base URL of the device's set-up API, made from its current address; none unless that
  // address is an IPv4 literal, so a device's report can never steer a request elsewhere.
  static std::optional<platform::Url> setupURLForDevice(const SetupPlixDevice& device);
  std::optional<platform::Url> setupURL() const;

  const std::shared_ptr<SetupPlixDevice>& device() const { return device_; }
  void setDevice(std::shared_ptr<SetupPlixDevice> device) { device_ = std::move(device); }

  enum class ReplyShape { kAny, kObject, kArray };
  // The JSON handling of a reply: code 2 for a status other than 200, code 4 for a body that
  // isn't "application/json", doesn't parse or isn't of the shape; else 0, with the value in
  // value.
  static long parseJSONReply(int statusCode, const std::optional<MimeData>& data,
                             platform::Json& value, ReplyShape shape = ReplyShape::kAny);

 protected:
  // path may carry a query ("sorvik_info?options=detail").
  void performSetupGet(std::string_view path, double timeout,
                       int32_t maxResponseSize = kDefaultMaxResponseSize);
  void performSetupPost(std::string_view path, const std::optional<MimeData>& data, double timeout,
                        int32_t maxResponseSize = kDefaultMaxResponseSize);

 private:
  std::optional<platform::Url> urlForPath(std::string_view path);

  std::shared_ptr<SetupPlixDevice> device_;
};
