#pragma once

#include <memory>

#include "SetupLib/Source/AsyncOperation.h"
#include "SetupLib/Source/SetupDeviceScanner.h"
#include "SetupLib/Source/SetupDeviceScannerListener.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/core/PassKey.h"
#include "platform/core/Timer.h"

// Waits until the app's set-up device scanner finds the device, by its exact device id, on the
// home network; fails with set-up error 10 after the time-out. The scan keeps running after the
// operation ends.
class ScanForDeviceAsyncOperation : public AsyncOperation, public SetupDeviceScannerListener {
 public:
  static std::shared_ptr<ScanForDeviceAsyncOperation> create(
      std::shared_ptr<SetupPlixDevice> device, double timeoutInterval,
      std::shared_ptr<SetupDeviceScanner> scanner);
  ScanForDeviceAsyncOperation(platform::PassKey<ScanForDeviceAsyncOperation>,
                              std::shared_ptr<SetupPlixDevice> device, double timeoutInterval,
                              std::shared_ptr<SetupDeviceScanner> scanner);
  ~ScanForDeviceAsyncOperation() override;

  void start() override;
  void cancel() override;

  double timeoutInterval() const { return timeoutInterval_; }
  // The scanner's record of the device on the home network, once found.
  const std::shared_ptr<SetupPlixDevice>& foundDevice() const { return foundDevice_; }

  void scanStarted() override {}
  void scanStopped() override {}
  void setupDeviceDidComeOnline(const std::shared_ptr<SetupPlixDevice>& device) override;
  void setupDeviceDidGoOffline(const std::shared_ptr<SetupPlixDevice>&) override {}

 private:
  // True when the device was the one looked for (the operation has then finished).
  bool check(const std::shared_ptr<SetupPlixDevice>& candidate);
  void timedOut(platform::Timer& timer);
  void finish(const std::optional<platform::Error>& error);
  void stopWork();

  std::shared_ptr<SetupPlixDevice> device_;
  double timeoutInterval_;
  std::shared_ptr<SetupDeviceScanner> scanner_;
  std::shared_ptr<platform::Timer> timeoutTimer_;
  std::shared_ptr<SetupPlixDevice> foundDevice_;
  bool listening_ = false;
};
