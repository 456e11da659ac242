#pragma once

#include <memory>
#include <string>

#include "SetupLib/Source/SetupPlixDevice.h"

// Hears the set-up device scanner. A device is online once its info has been read.
class SetupDeviceScannerListener {
 public:
  virtual ~SetupDeviceScannerListener() = default;
  virtual void scanStarted() = 0;
  virtual void scanStopped() = 0;
  virtual void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>& device) = 0;
  virtual void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>& device) = 0;
  virtual void setupDeviceWasUpdated(const std::shared_ptr<SetupPlixDevice>&) {}
  // The device with this id answered a search of the running scan, whether or not its info has
  // been read (it may be read for a while yet, or not at all).
  virtual void setupDeviceDidAnswerSearch(const std::string&) {}
};
