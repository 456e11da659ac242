#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/SetupRequest.h"

// POST "reboot" {"params": mode}: restarts or resets the device.
class RebootRequest : public SetupRequest {
 public:
  static constexpr double kTimeout = 10.0;

  enum RebootMode : long {
    kRebootModeNow = 0,
    kRebootModeFactoryDataReset = 1,
    kRebootModeOTA = 2,
    kRebootModeIdle = 3,
    kRebootModeSetRecovery = 4,
  };

  RebootRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device, long rebootMode);
  // Installs the device's pending update when it has one, else simply restarts it.
  RebootRequest(std::string userAgent, std::shared_ptr<SetupPlixDevice> device);

  long rebootMode() const { return rebootMode_; }
  // "fdr", "ota", "idle", "set recovery"; "now" for any other mode.
  static std::string textForRebootMode(long rebootMode);

  void execute() override;

 private:
  long rebootMode_;
};
