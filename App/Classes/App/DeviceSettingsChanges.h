#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "SetupLib/Source/AnalyticsLog.h"
#include "SetupLib/Source/AsyncOperation.h"
#include "SetupLib/Source/SequentialAsyncOperationQueue.h"
#include "SetupLib/Source/SetupDeviceScanner.h"
#include "SetupLib/Source/SetupPlixDevice.h"

// Runs what a device's settings screens ask of the device for the app, not for the screen: the
// user may leave the screen (a link, another page) before the device answers, and what the
// device took must still reach the app. At the end the app takes the outcome in first: the
// queue's analytics events go to the log, and the scanner tells the device list and every
// screen of the device. Then the screen hears the end, if it is still there. Main thread only.
class DeviceSettingsChanges {
 public:
  // What the device's answer means for the app.
  enum class Outcome {
    // On success the device's record holds what it took.
    kSettingsChanged,
    // On success the device leaves the home network (it forgot it): it leaves the list.
    kLeavesOnSuccess,
    // The device goes away for a while, whatever its answer (a reboot): it leaves the list
    // until the scanner finds it again.
    kLeaves,
  };
  using DidEnd = SequentialAsyncOperationQueue::DidEndCallback;
  // The analytics events of the device settings screens.
  static constexpr std::int32_t kAnalyticsContext = 3;

  DeviceSettingsChanges(std::shared_ptr<SetupDeviceScanner> scanner,
                        std::shared_ptr<AnalyticsLog> analyticsLog);
  // What still runs stops, unanswered: the app has gone.
  ~DeviceSettingsChanges();
  DeviceSettingsChanges(const DeviceSettingsChanges&) = delete;
  DeviceSettingsChanges& operator=(const DeviceSettingsChanges&) = delete;

  // Runs the operation, alone in a queue that is kept until it ends, and returns the queue.
  // The screen's end method is called after the app has taken the end in, while the screen is
  // alive; the screen is kept alive for the whole end.
  template <class Screen>
  std::shared_ptr<SequentialAsyncOperationQueue> run(
      std::shared_ptr<SetupPlixDevice> device, std::shared_ptr<AsyncOperation> operation,
      Outcome outcome, const std::shared_ptr<Screen>& screen,
      void (Screen::*didEnd)(SequentialAsyncOperationQueue&, const std::optional<platform::Error>&,
                             const std::any&)) {
    return start(std::move(device), std::move(operation), outcome, screen,
                 [weakScreen = std::weak_ptr<Screen>(screen), didEnd](
                     SequentialAsyncOperationQueue& queue,
                     const std::optional<platform::Error>& error, const std::any& context) {
                   if (const auto strong = weakScreen.lock())
                     ((*strong).*didEnd)(queue, error, context);
                 });
  }

  std::size_t runningCount() const { return running_.size(); }

 private:
  std::shared_ptr<SequentialAsyncOperationQueue> start(std::shared_ptr<SetupPlixDevice> device,
                                                       std::shared_ptr<AsyncOperation> operation,
                                                       Outcome outcome, std::weak_ptr<void> screen,
                                                       DidEnd screenDidEnd);
  void takeIn(const std::shared_ptr<SetupPlixDevice>& device, Outcome outcome,
              const SequentialAsyncOperationQueue& queue,
              const std::optional<platform::Error>& error);

  std::weak_ptr<SetupDeviceScanner> scanner_;
  std::shared_ptr<AnalyticsLog> analyticsLog_;
  std::vector<std::shared_ptr<SequentialAsyncOperationQueue>> running_;
};
