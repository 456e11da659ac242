#pragma once

#include <functional>
#include <memory>

#include "SetupLib/Source/SetupDeviceScanner.h"
#include "SetupLib/Source/SetupDeviceScannerListener.h"
#include "SetupLib/Source/SetupPlixDevice.h"

// Hands each device whose record the scanner says was updated to a function, for as long as the
// listener is held. Main thread only.
class SetupDeviceUpdateListener final : public SetupDeviceScannerListener {
 public:
  using DidUpdate = std::function<void(const std::shared_ptr<SetupPlixDevice>&)>;

  static std::shared_ptr<SetupDeviceUpdateListener> listen(SetupDeviceScanner& scanner,
                                                           DidUpdate didUpdate);
  explicit SetupDeviceUpdateListener(DidUpdate didUpdate) : didUpdate_(std::move(didUpdate)) {}

  void scanStarted() override {}
  void scanStopped() override {}
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>&) override {}
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>&) override {}
  void setupDeviceWasUpdated(const std::shared_ptr<SetupPlixDevice>& device) override {
    didUpdate_(device);
  }

 private:
  DidUpdate didUpdate_;
};
