/*
 * Gives tests an operation whose ending they control and a delegate that keeps what it was told.
 * Starting the operation either schedules its finish on the main run loop or leaves that to the
 * test. Either way the result goes through the base class to the delegate.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SetupLib/Source/ProfiledAsyncOperation.h"
#include "platform/core/RunLoop.h"

// An operation the test finishes by hand, or after a delay on the main run loop.
class ManualOperation : public ProfiledAsyncOperation {
 public:
  explicit ManualOperation(std::optional<double> finishAfter = std::nullopt,
                           std::optional<platform::Error> result = std::nullopt)
      : finishAfter_(finishAfter), result_(std::move(result)) {}
  // The delayed task captures this, so it must not outlive the operation.
  ~ManualOperation() override { pending_.cancel(); }

  void start() override {
    ProfiledAsyncOperation::start();
    // A start that finds the operation cancelled is not counted and schedules nothing.
    if (isCancelled()) return;
    ++startCount;
    if (finishAfter_)
      pending_ = platform::RunLoop::main().postAfter(*finishAfter_, [this] { finish(result_); });
  }
  void cancel() override {
    // Dropping the delayed finish first keeps it from reporting after the cancel.
    pending_.cancel();
    ProfiledAsyncOperation::cancel();
  }
  void finish(const std::optional<platform::Error>& error) { didFinishWithError(error); }

  std::optional<std::vector<plxl::PLXLEvent>> analyticsEventsInContext(
      int32_t context) const override {
    if (!eventType) return std::nullopt;
    plxl::PLXLEvent event;
    event.set_type(*eventType);
    // Echoes the context, so a test can see which one was passed down.
    event.set_value(context);
    return std::vector<plxl::PLXLEvent>{event};
  }

  int startCount = 0;
  std::optional<plxl::PLXLEventType> eventType;

 private:
  std::optional<double> finishAfter_;
  std::optional<platform::Error> result_;
  platform::TaskHandle pending_;
};

// Records what the operation told it.
class RecordingDelegate : public AsyncOperationDelegate {
 public:
  void asyncOperation(AsyncOperation& operation,
                      const std::optional<platform::Error>& error) override {
    calls.push_back({&operation, error});
    if (auto* profiled = dynamic_cast<ProfiledAsyncOperation*>(&operation))
      durationSeen = profiled->duration();
  }
  struct Call {
    // Not owned: a recorded call doesn't keep its operation alive.
    AsyncOperation* operation;
    std::optional<platform::Error> error;
  };
  std::vector<Call> calls;
  // Stays -1 until a profiled operation reports.
  double durationSeen = -1;
};
