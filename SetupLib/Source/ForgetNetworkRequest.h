#pragma once

#include "SetupLib/Source/SetupRequest.h"

// POST "forget_wifi" {"wpa_id": id}: the device drops a configured network.
class ForgetNetworkRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  ForgetNetworkRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device, long wpaID)
      : SetupRequest(std::move(userAgent), std::move(device)), wpaID_(wpaID) {}

  long wpaID() const { return wpaID_; }

  void execute() override {
    performSetupPost("forget_wifi", MimeData::mimeDataWithJSONObject({{"wpa_id", wpaID_}}),
                     kTimeout);
  }

 private:
  long wpaID_;
};
