/*
 * Holds each queue in running_ from start() until its end callback removes it, so a change goes on
 * without its screen. That callback passes the result to takeIn() and then to the screen. The
 * scanner and the screen are held weakly, and work goes on without either.
 */
#include "App/Classes/App/DeviceSettingsChanges.h"

#include <algorithm>
#include <utility>

#include "platform/core/Assert.h"

DeviceSettingsChanges::DeviceSettingsChanges(std::shared_ptr<SetupDeviceScanner> scanner,
                                             std::shared_ptr<AnalyticsLog> analyticsLog)
    : scanner_(std::move(scanner)), analyticsLog_(std::move(analyticsLog)) {}

// The list is moved out before the loop, so nothing that touches running_ during a cancel can
// disturb the iteration.
DeviceSettingsChanges::~DeviceSettingsChanges() {
  // Their end would come to this object; a screen may still hold its queue.
  for (const auto& queue : std::exchange(running_, {})) queue->cancel();
}

std::shared_ptr<SequentialAsyncOperationQueue> DeviceSettingsChanges::start(
    std::shared_ptr<SetupPlixDevice> device, std::shared_ptr<AsyncOperation> operation,
    Outcome outcome, std::weak_ptr<void> screen, DidEnd screenDidEnd) {
  PLATFORM_ASSERT_MAIN_THREAD();
  PLATFORM_ASSERT(device != nullptr, "A device settings change needs its device");
  // The callback captures this as a raw pointer, which is why the destructor cancels what is still
  // running.
  auto queue = SequentialAsyncOperationQueue::create(
      {std::move(operation)},
      [this, device = std::move(device), outcome, screen = std::move(screen),
       screenDidEnd = std::move(screenDidEnd)](SequentialAsyncOperationQueue& ended,
                                               const std::optional<platform::Error>& error,
                                               const std::any& context) {
        // Locked before anything else, so a screen that the scanner's notice causes to be closed
        // still lives for its own call below.
        const auto heldScreen = screen.lock();
        std::erase_if(running_, [&](const auto& queue) { return queue.get() == &ended; });
        takeIn(device, outcome, ended, error);
        if (screenDidEnd) screenDidEnd(ended, error, context);
      });
  // Added before execute(): a queue that ended at once would otherwise be added after its removal
  // and stay in the list for good.
  running_.push_back(queue);
  queue->execute();
  return queue;
}

void DeviceSettingsChanges::takeIn(const std::shared_ptr<SetupPlixDevice>& device, Outcome outcome,
                                   const SequentialAsyncOperationQueue& queue,
                                   const std::optional<platform::Error>& error) {
  // Events are logged for failures too, and even when the scanner is gone.
  if (analyticsLog_)
    analyticsLog_->addLoggingEvents(queue.analyticsEventsInContext(kAnalyticsContext));
  const auto scanner = scanner_.lock();
  if (!scanner) return;
  switch (outcome) {
    case Outcome::kSettingsChanged:
      if (!error) scanner->notifySetupDeviceWasUpdated(device);
      return;
    case Outcome::kLeavesOnSuccess:
      if (!error) scanner->removeSetupDevice(device);
      return;
    case Outcome::kLeaves:
      // No error test here: a reboot whose answer is lost still takes the device off the list.
      scanner->removeSetupDevice(device);
      return;
  }
}
