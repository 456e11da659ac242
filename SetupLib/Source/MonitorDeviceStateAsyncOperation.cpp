/*
 * Runs a chain of single polls: sendPoll() starts a request, its report either finishes the
 * operation or calls scheduleNextPoll(), and that leads back to sendPoll(). Success and failure
 * are read from the shared device's set-up state, not from the request. The time limits are
 * checked when a poll reports. Each way out detaches the request's delegate first, so a late
 * report can't reach a finished or cancelled operation.
 */
#include "SetupLib/Source/MonitorDeviceStateAsyncOperation.h"

#include "SetupLib/Source/PlixSetupError.h"
#include "SetupLib/Source/SetupState.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"

namespace {

double pollTimeNow() {
  return platform::Clock::shared()->now();
}

}  // namespace

std::shared_ptr<MonitorDeviceStateAsyncOperation> MonitorDeviceStateAsyncOperation::create(
    std::string userAgent, std::shared_ptr<SetupPlixDevice> device) {
  return std::make_shared<MonitorDeviceStateAsyncOperation>(
      platform::PassKey<MonitorDeviceStateAsyncOperation>(), std::move(userAgent),
      std::move(device));
}

MonitorDeviceStateAsyncOperation::MonitorDeviceStateAsyncOperation(
    platform::PassKey<MonitorDeviceStateAsyncOperation>, std::string userAgent,
    std::shared_ptr<SetupPlixDevice> device)
    : userAgent_(std::move(userAgent)), device_(std::move(device)) {
  PLATFORM_ASSERT(device_ != nullptr, "Device shouldn't be nil");
}

MonitorDeviceStateAsyncOperation::~MonitorDeviceStateAsyncOperation() {
  withdrawRequest();
}

void MonitorDeviceStateAsyncOperation::start() {
  PLATFORM_ASSERT_MAIN_THREAD();
  ProfiledAsyncOperation::start();
  if (isCancelled()) return;
  // A device that is already connected needs no poll. A failure state is not checked here; it
  // counts only once a poll has completed.
  if (deviceInConnectedTerminalState()) {
    finishAndWithdraw(std::nullopt);
    return;
  }
  // Silence is measured from the start until the first reply, so a device that never answers is
  // given up after 30 s, not 120 s.
  startPollTime_ = lastSuccessfulPollTime_ = pollTimeNow();
  sendPoll();
}

void MonitorDeviceStateAsyncOperation::cancel() {
  PLATFORM_ASSERT_MAIN_THREAD();
  // The waiting poll and the request go before the base is cancelled, so neither can act on the
  // operation afterwards.
  pendingPoll_.cancel();
  withdrawRequest();
  ProfiledAsyncOperation::cancel();
}

bool MonitorDeviceStateAsyncOperation::deviceInConnectedTerminalState() const {
  PLATFORM_ASSERT_MAIN_THREAD();
  return setupStateIsConnected(device_->setupState());
}

bool MonitorDeviceStateAsyncOperation::deviceInDisconnectedTerminalState() const {
  PLATFORM_ASSERT_MAIN_THREAD();
  return setupStateIsFailure(device_->setupState());
}

void MonitorDeviceStateAsyncOperation::sendPoll() {
  // Taken before the request is sent, because the poll interval runs from start to start.
  timeOfLastPoll_ = pollTimeNow();
  getDeviceInfoRequest_ = std::make_shared<GetDeviceInfoRequest>(
      userAgent_, device_, GetDeviceInfoRequest::kOptionDetail);
  getDeviceInfoRequest_->setDelegate(
      std::static_pointer_cast<MonitorDeviceStateAsyncOperation>(shared_from_this()));
  getDeviceInfoRequest_->execute();
  ++pollCount_;
}

void MonitorDeviceStateAsyncOperation::networkRequestDidComplete(NetworkRequest& request) {
  PLATFORM_ASSERT_MAIN_THREAD();
  if (!isCurrent(request)) return;
  // Set before finishIfTimedOut() looks at it, so after a good reply only the 120 s limit can end
  // the monitor.
  lastSuccessfulPollTime_ = pollTimeNow();
  if (isCancelled() || isFinished()) return;
  // The device's state is looked at before the clock: a reply at 121 s that finds the device
  // connected still succeeds.
  if (deviceInConnectedTerminalState()) {
    finishAndWithdraw(std::nullopt);
  } else if (deviceInDisconnectedTerminalState()) {
    finishAndWithdraw(PlixSetupError::errorWithCode(PlixSetupError::kConnectWifiFailed,
                                                    std::nullopt, shared_from_this()));
  } else if (!finishIfTimedOut()) {
    scheduleNextPoll();
  }
}

void MonitorDeviceStateAsyncOperation::networkRequest(NetworkRequest& request,
                                                      const platform::Error&) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // A failed poll is not an error in itself. It leaves lastSuccessfulPollTime_ as it was, so
  // repeated failures add up to the silence limit.
  if (!isCurrent(request) || isCancelled() || isFinished()) return;
  if (!finishIfTimedOut()) scheduleNextPoll();
}

bool MonitorDeviceStateAsyncOperation::finishIfTimedOut() {
  const double time = pollTimeNow();
  // Reaching a limit exactly counts as timed out. With the last good reply 50 s after the start,
  // the first failed poll reported at 80 s or later ends the monitor.
  if (time - startPollTime_ < kMonitorTimeout && time - lastSuccessfulPollTime_ < kSilenceTimeout) {
    return false;
  }
  finishAndWithdraw(PlixSetupError::errorWithCode(PlixSetupError::kConnectWifiTimedOut,
                                                  std::nullopt, shared_from_this()));
  return true;
}

void MonitorDeviceStateAsyncOperation::scheduleNextPoll() {
  // A reply after 0.3 s leaves 0.7 s to wait; one after 1.4 s is followed by the next poll at
  // once.
  const double sinceLastPoll = pollTimeNow() - timeOfLastPoll_;
  if (sinceLastPoll >= kPollInterval) {
    sendPoll();
    return;
  }
  // The weak pointer keeps a waiting poll from prolonging the operation's life.
  const std::weak_ptr<AsyncOperation> weakSelf = shared_from_this();
  pendingPoll_ = platform::RunLoop::main().postAfter(kPollInterval - sinceLastPoll, [weakSelf] {
    const auto self = std::static_pointer_cast<MonitorDeviceStateAsyncOperation>(weakSelf.lock());
    if (self && !self->isCancelled() && !self->isFinished()) self->sendPoll();
  });
}

void MonitorDeviceStateAsyncOperation::finishAndWithdraw(
    const std::optional<platform::Error>& error) {
  pendingPoll_.cancel();
  // Called from the request's own report or before any was sent: nothing is in flight, and
  // the request is let go on the next turn rather than inside its own call.
  if (getDeviceInfoRequest_) {
    getDeviceInfoRequest_->setDelegate({});
    platform::RunLoop::main().post([request = std::move(getDeviceInfoRequest_)] {});
  }
  didFinishWithError(error);
}

void MonitorDeviceStateAsyncOperation::withdrawRequest() {
  if (!getDeviceInfoRequest_) return;
  // The delegate is cleared first because cancel() reports the cancellation to it.
  getDeviceInfoRequest_->setDelegate({});
  getDeviceInfoRequest_->cancel();
  getDeviceInfoRequest_.reset();
}

// False for a request that was replaced or let go, whose report must not steer the current poll.
bool MonitorDeviceStateAsyncOperation::isCurrent(const NetworkRequest& request) const {
  return getDeviceInfoRequest_.get() == &request;
}

std::optional<std::vector<plxl::PLXLEvent>>
MonitorDeviceStateAsyncOperation::analyticsEventsInContext(int32_t) const {
  plxl::PLXLEvent event;
  event.set_type(plxl::AppDeviceSetupStatePoll);
  // The times are seconds and the event takes whole milliseconds: a duration of 2.5 becomes 2500.
  event.set_timems(static_cast<int64_t>(startTime() * 1000));
  event.set_durationms(static_cast<int64_t>(duration() * 1000));
  event.set_value(device_->setupState());
  event.set_count(static_cast<int64_t>(pollCount_));
  return std::vector<plxl::PLXLEvent>{event};
}
