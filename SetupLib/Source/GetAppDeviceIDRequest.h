#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SetupLib/Source/SetupRequest.h"

// POST "get_app_device_id" {"app_id": id}: the id a receiver application has on the device,
// with the device's certificate and signature over it. A reply without the id is invalid.
class GetAppDeviceIDRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  GetAppDeviceIDRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
                        std::string appID);

  const std::string& appID() const { return appID_; }
  const std::optional<std::string>& appDeviceId() const { return appDeviceId_; }
  const std::optional<std::string>& certificate() const { return certificate_; }
  const std::optional<std::string>& signedData() const { return signedData_; }

  void execute() override;

 protected:
  long processResponse(int statusCode, const platform::Url& finalURL,
                       const platform::HttpHeaders& headers,
                       const std::optional<MimeData>& data) override;

 private:
  std::string appID_;
  std::optional<std::string> appDeviceId_;
  std::optional<std::string> certificate_;
  std::optional<std::string> signedData_;
};
