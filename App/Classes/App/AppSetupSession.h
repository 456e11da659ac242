#pragma once

#include <memory>

#include "SetupLib/Source/SetupPlixDevice.h"

// The set-up of one new device, as the app delegate holds it.
class AppSetupSession {
 public:
  virtual ~AppSetupSession() = default;
  virtual std::shared_ptr<SetupPlixDevice> device() const = 0;
  // 0 until the session completes; then 1 found, 2 update only, 3 found by direct query,
  // 4 unknown, 5 phone on another network.
  virtual int result() const = 0;
  // Pauses a started session.
  virtual void endSession() = 0;
  // From the moment the device is told its settings ("Set up") until the session completes: the
  // phone leaving the hotspot is then part of the road.
  virtual bool isApplyingSettings() const = 0;
};
