#pragma once

#include <string>

#include "SetupLib/Source/NetworkRequest.h"
#include "analytics.pb.h"
#include "platform/core/Url.h"

// POST of analytics events to the logging service, as their JSON-array text.
class UploadLogNetworkRequest : public NetworkRequest {
 public:
  static constexpr double kTimeout = 5.0;
  static constexpr int32_t kMaxResponseSize = 4096;

  UploadLogNetworkRequest(platform::Url serverURL, std::string userAgent,
                          plxl::PLXLKestrelboxExtension log);

  // Status 200 counts as success, any other as failure.
  void execute() override;

  const platform::Url& serverURL() const { return serverURL_; }
  const plxl::PLXLKestrelboxExtension& log() const { return log_; }

 protected:
  // The logging service may move; it is no device on the local network.
  bool followsRedirectsToOtherOrigins() const override { return true; }

 private:
  platform::Url serverURL_;
  plxl::PLXLKestrelboxExtension log_;
};
