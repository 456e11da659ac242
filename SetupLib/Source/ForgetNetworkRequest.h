#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/SetupRequest.h"

// POST "forget_wifi" {"wpa_id": id}: the device drops a configured network.
class ForgetNetworkRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  ForgetNetworkRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device, long wpaID);

  long wpaID() const { return wpaID_; }

  void execute() override;

 private:
  long wpaID_;
};
