/*
 * Drives the save step from one repeating timer. Each tick first asks whether the phone has left
 * the set-up hotspot, which ends the operation as a success, and then counts towards the next
 * request. A completed request ends it as a success too, while a failed one only leaves the polls
 * to go on until the requests run out. Finishing and cancelling both pass through stopWork first,
 * so that neither the timer nor a request calls back into an operation that is over.
 */
#include "App/Classes/App/SaveWiFiAsyncOperation.h"

#include "SetupLib/Source/PlixSetupError.h"

std::shared_ptr<SaveWiFiAsyncOperation> SaveWiFiAsyncOperation::create(
    std::string userAgent, std::shared_ptr<SetupPlixDevice> device,
    std::shared_ptr<const SetupHotspotDetector> hotspot) {
  return std::make_shared<SaveWiFiAsyncOperation>(platform::PassKey<SaveWiFiAsyncOperation>(),
                                                  std::move(userAgent), std::move(device),
                                                  std::move(hotspot));
}

SaveWiFiAsyncOperation::SaveWiFiAsyncOperation(platform::PassKey<SaveWiFiAsyncOperation>,
                                               std::string userAgent,
                                               std::shared_ptr<SetupPlixDevice> device,
                                               std::shared_ptr<const SetupHotspotDetector> hotspot)
    : userAgent_(std::move(userAgent)), device_(std::move(device)), hotspot_(std::move(hotspot)) {}

SaveWiFiAsyncOperation::~SaveWiFiAsyncOperation() {
  stopWork();
}

void SaveWiFiAsyncOperation::start() {
  ProfiledAsyncOperation::start();
  if (isCancelled()) return;
  const auto self = std::static_pointer_cast<SaveWiFiAsyncOperation>(shared_from_this());
  // The timer gets only a weak pointer, so pending polls do not keep the operation alive.
  pollTimer_ = platform::Timer::scheduledWeak(kPollInterval, std::weak_ptr(self),
                                              &SaveWiFiAsyncOperation::poll, true);
}

void SaveWiFiAsyncOperation::cancel() {
  // The request loses its delegate before it is cancelled, so whatever it reports while being
  // cancelled does not come back here.
  stopWork();
  if (saveWiFiRequest_) saveWiFiRequest_->cancel();
  ProfiledAsyncOperation::cancel();
}

void SaveWiFiAsyncOperation::poll(platform::Timer&) {
  if (isCancelled() || isFinished()) return;
  ++pollAttemptsSinceLastRequest_;
  if (!hotspot_->isOnSetupNetwork()) {
    stopWork();
    didFinishWithError(std::nullopt);
    return;
  }
  // The first request waits for the tenth poll, 10 x 0.5 s = 5 s after the start; sendRequest sets
  // the count back to 0 for the next ten.
  if (pollAttemptsSinceLastRequest_ < kPollsPerRequest) return;
  // Checked only when a further request would be due, so the last one gets its full wait too: the
  // sixth goes out at 30 s and the failure comes at 35 s.
  if (requestRetryCount_ >= kMaxRequests) {
    stopWork();
    const auto self = shared_from_this();
    didFinishWithError(
        PlixSetupError::errorWithCode(PlixSetupError::kSaveWifiFailed, std::nullopt, self));
    return;
  }
  sendRequest();
}

void SaveWiFiAsyncOperation::sendRequest() {
  ++requestRetryCount_;
  // An earlier request is abandoned, not cancelled; without a delegate its late answer is not
  // heard.
  if (saveWiFiRequest_) saveWiFiRequest_->setDelegate({});
  saveWiFiRequest_ = std::make_shared<SaveWiFiRequest>(userAgent_, device_);
  saveWiFiRequest_->setDelegate(
      std::static_pointer_cast<SaveWiFiAsyncOperation>(shared_from_this()));
  pollAttemptsSinceLastRequest_ = 0;
  saveWiFiRequest_->execute();
}

void SaveWiFiAsyncOperation::networkRequestDidComplete(NetworkRequest& request) {
  if (&request != saveWiFiRequest_.get() || isCancelled() || isFinished()) return;
  // A state of 0 leaves the state already recorded on the device object as it was.
  if (const long state = saveWiFiRequest_->setupState(); state != 0) device_->setSetupState(state);
  stopWork();
  didFinishWithError(std::nullopt);
}

void SaveWiFiAsyncOperation::networkRequest(NetworkRequest&, const platform::Error&) {
  // The polls go on; the next request follows in 10 polls.
}

std::optional<std::vector<plxl::PLXLEvent>> SaveWiFiAsyncOperation::analyticsEventsInContext(
    int32_t context) const {
  plxl::PLXLEvent event;
  event.set_type(context == 2 ? plxl::AppDeviceSetupSaveWifi : plxl::AppDeviceSettingsSaveWifi);
  // Times are kept in seconds and logged in whole milliseconds: 1.5 s becomes 1500.
  event.set_timems(static_cast<int64_t>(startTime() * 1000));
  event.set_durationms(static_cast<int64_t>(duration() * 1000));
  event.set_value(isSuccessful() ? 1 : 0);
  event.set_count(requestRetryCount_);
  return std::vector<plxl::PLXLEvent>{event};
}

void SaveWiFiAsyncOperation::stopWork() {
  // May run more than once, as the destructor calls it again after a finish. The request itself is
  // kept, because cancel still needs it after this call.
  if (pollTimer_) pollTimer_->invalidate();
  pollTimer_.reset();
  if (saveWiFiRequest_) saveWiFiRequest_->setDelegate({});
}
