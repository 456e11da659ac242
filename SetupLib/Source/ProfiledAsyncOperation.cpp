/*
 * Notes the clock time at start and stores the elapsed seconds when the operation is cancelled or
 * finishes.
 */
#include "SetupLib/Source/ProfiledAsyncOperation.h"

#include "platform/core/Clock.h"

void ProfiledAsyncOperation::start() {
  startTime_ = platform::Clock::shared()->now();
  AsyncOperation::start();
}

void ProfiledAsyncOperation::cancel() {
  // Measured first, so the duration is in place before the base class acts on the cancel.
  measureDuration();
  AsyncOperation::cancel();
}

void ProfiledAsyncOperation::didFinishWithError(const std::optional<platform::Error>& error) {
  measureDuration();
  AsyncOperation::didFinishWithError(error);
}

std::optional<std::vector<plxl::PLXLEvent>> ProfiledAsyncOperation::analyticsEventsInContext(
    int32_t /*context*/) const {
  return std::nullopt;
}

// Each call overwrites the last result, so the latest one counts.
void ProfiledAsyncOperation::measureDuration() {
  duration_ = platform::Clock::shared()->now() - startTime_;
}
