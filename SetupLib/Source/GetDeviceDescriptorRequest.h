#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SetupLib/Source/NetworkRequest.h"
#include "SetupLib/Source/SSDPDevice.h"
#include "platform/core/Url.h"

// GET of a device's UPnP description at the location its SSDP answer gave, read into the
// device: names, manufacturer, model, id and icons.
class GetDeviceDescriptorRequest : public NetworkRequest {
 public:
  static constexpr double kTimeout = 10.0;
  static constexpr int32_t kMaxResponseSize = 16384;

  GetDeviceDescriptorRequest(std::string userAgent, platform::Url location,
                             std::shared_ptr<SSDPDevice> device);

  void execute() override;

  const platform::Url& location() const { return location_; }
  const std::shared_ptr<SSDPDevice>& device() const { return device_; }
  const std::vector<std::string>& serviceTypes() const { return serviceTypes_; }

 protected:
  // 0 for an "application/xml" body that parses (whatever the status), else 4.
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  platform::Url location_;
  std::shared_ptr<SSDPDevice> device_;
  std::vector<std::string> serviceTypes_;
};
