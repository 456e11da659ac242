#pragma once

#include <memory>

#include "SetupLib/Source/SSDPDeviceScannerListener.h"

class SetupDeviceScanner;

// Passes the base scanner's reports on to the set-up scanner without owning it: the base holds
// its listeners strongly, and a scanner listed in its own base would keep itself alive.
class SetupDeviceScannerWeakListener : public SSDPDeviceScannerListener {
 public:
  explicit SetupDeviceScannerWeakListener(std::weak_ptr<SetupDeviceScanner> scanner);

  void scanStarted() override;
  void scanStopped() override;
  void deviceDidComeOnline(const std::shared_ptr<SSDPDevice>& device) override;
  void deviceDidGoOffline(const std::shared_ptr<SSDPDevice>& device) override;
  void deviceDidAnswerAgain(const std::shared_ptr<SSDPDevice>& device) override;
  void deviceDidAnswerSearch(const std::string& deviceID) override;

 private:
  std::weak_ptr<SetupDeviceScanner> deviceManager_;
};
