/*
 * Sets the scanner's findings against a one-shot timer; whichever comes first ends the operation.
 * Candidates arrive by two ways, the list the scanner already holds and its later announcements,
 * and both go through check. The timer and the listener registration are undone before the end is
 * reported.
 */
#include "App/Classes/App/ScanForDeviceAsyncOperation.h"

#include "SetupLib/Source/PlixSetupError.h"

std::shared_ptr<ScanForDeviceAsyncOperation> ScanForDeviceAsyncOperation::create(
    std::shared_ptr<SetupPlixDevice> device, double timeoutInterval,
    std::shared_ptr<SetupDeviceScanner> scanner) {
  return std::make_shared<ScanForDeviceAsyncOperation>(
      platform::PassKey<ScanForDeviceAsyncOperation>(), std::move(device), timeoutInterval,
      std::move(scanner));
}

ScanForDeviceAsyncOperation::ScanForDeviceAsyncOperation(
    platform::PassKey<ScanForDeviceAsyncOperation>, std::shared_ptr<SetupPlixDevice> device,
    double timeoutInterval, std::shared_ptr<SetupDeviceScanner> scanner)
    : device_(std::move(device)), timeoutInterval_(timeoutInterval), scanner_(std::move(scanner)) {}

// Only the timer is stopped here. stopWork may call shared_from_this, which throws
// std::bad_weak_ptr once the last owner is gone.
ScanForDeviceAsyncOperation::~ScanForDeviceAsyncOperation() {
  if (timeoutTimer_) timeoutTimer_->invalidate();
}

void ScanForDeviceAsyncOperation::start() {
  AsyncOperation::start();
  if (isCancelled()) return;
  const auto self = std::static_pointer_cast<ScanForDeviceAsyncOperation>(shared_from_this());
  timeoutTimer_ = platform::Timer::scheduledWeak(timeoutInterval_, std::weak_ptr(self),
                                                 &ScanForDeviceAsyncOperation::timedOut, false);
  // Listening begins before the scan starts and before the list is read, so a device that appears
  // in between is not missed. If it already ended the operation, check returns false for the whole
  // list below.
  scanner_->addSetupListener(self);
  listening_ = true;
  scanner_->startScan();
  for (const auto& candidate : scanner_->setupDevices()) {
    if (check(candidate)) return;
  }
}

void ScanForDeviceAsyncOperation::cancel() {
  stopWork();
  AsyncOperation::cancel();
}

void ScanForDeviceAsyncOperation::setupDeviceDidComeOnline(
    const std::shared_ptr<SetupPlixDevice>& device) {
  check(device);
}

bool ScanForDeviceAsyncOperation::check(const std::shared_ptr<SetupPlixDevice>& candidate) {
  // A candidate without an id is refused outright; otherwise two missing ids would compare equal
  // and count as a match.
  if (isFinished() || !candidate || !candidate->deviceID() ||
      candidate->deviceID() != device_->deviceID()) {
    return false;
  }
  // Stored before finish, because SetupSession reads foundDevice from its handler for the end of
  // the queue.
  foundDevice_ = candidate;
  finish(std::nullopt);
  return true;
}

void ScanForDeviceAsyncOperation::timedOut(platform::Timer&) {
  if (isFinished()) return;
  finish(PlixSetupError::errorWithCode(PlixSetupError::kCouldNotFindDeviceWithSSDPScan));
}

void ScanForDeviceAsyncOperation::finish(const std::optional<platform::Error>& error) {
  stopWork();
  didFinishWithError(error);
}

void ScanForDeviceAsyncOperation::stopWork() {
  if (timeoutTimer_) timeoutTimer_->invalidate();
  timeoutTimer_.reset();
  // The flag pairs each removal with an earlier registration, so cancelling before the start, or
  // after the end, removes nothing.
  if (listening_) {
    listening_ = false;
    scanner_->removeSetupListener(
        std::static_pointer_cast<ScanForDeviceAsyncOperation>(shared_from_this()));
  }
}
