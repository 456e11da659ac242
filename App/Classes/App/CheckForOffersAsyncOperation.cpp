/*
 * Runs one offer check as a chain of callbacks: start() arms the timer and connects, the
 * connection launches the application, and the channel's message brings the code. A connection or
 * launch failure and the timeout meet in fail(), while a code finishes the operation directly.
 * Both ways test isFinished() first, so the first ending wins, and both call cleanUp() before they
 * report.
 */
#include "App/Classes/App/CheckForOffersAsyncOperation.h"

#include "SetupLib/Source/PlixSetupError.h"

std::shared_ptr<CheckForOffersAsyncOperation> CheckForOffersAsyncOperation::create(
    const std::string& /*userAgent*/, std::shared_ptr<SetupPlixDevice> device) {
  return std::make_shared<CheckForOffersAsyncOperation>(
      platform::PassKey<CheckForOffersAsyncOperation>(), std::move(device));
}

CheckForOffersAsyncOperation::CheckForOffersAsyncOperation(
    platform::PassKey<CheckForOffersAsyncOperation>, std::shared_ptr<SetupPlixDevice> device)
    : device_(std::move(device)) {}

CheckForOffersAsyncOperation::~CheckForOffersAsyncOperation() {
  cleanUp();
}

void CheckForOffersAsyncOperation::start() {
  AsyncOperation::start();
  // An operation cancelled by now has no timer or connection yet, so there is nothing to undo.
  if (isCancelled()) return;
  const auto self = std::static_pointer_cast<CheckForOffersAsyncOperation>(shared_from_this());
  // Armed before connecting, so the 10 s cover connection, launch and the wait for the code
  // together. The weak pointer keeps the timer from holding the operation alive.
  timeoutTimer_ = platform::Timer::scheduledWeak(kTimeout, std::weak_ptr(self),
                                                 &CheckForOffersAsyncOperation::timedOut, false);
  auto plixDevice = std::make_shared<PLXDevice>(device_->ipAddress(), device_->servicePort());
  deviceManager_ = PLXDeviceManager::create(std::move(plixDevice), kClientPackageName);
  deviceManager_->setDelegate(self);
  plixOffersChannel_ = std::make_shared<PlixOffersChannel>();
  plixOffersChannel_->setDelegate(self);
  // The delegates and the channel are in place before connect(), so no early callback or message
  // finds them missing.
  deviceManager_->addChannel(plixOffersChannel_);
  deviceManager_->connect();
}

void CheckForOffersAsyncOperation::cancel() {
  // Detaching comes first, so the disconnect is not reported here as a failure of a cancelled
  // operation.
  cleanUp();
  AsyncOperation::cancel();
}

void CheckForOffersAsyncOperation::deviceManagerDidConnect(PLXDeviceManager& manager) {
  if (&manager != deviceManager_.get()) return;
  manager.launchApplication(kOffersApplicationID);
}

void CheckForOffersAsyncOperation::deviceManagerDidFailToConnectWithError(
    PLXDeviceManager& manager, const std::optional<platform::Error>& error) {
  if (&manager == deviceManager_.get()) fail(error);
}

void CheckForOffersAsyncOperation::deviceManagerDidFailToConnectToApplicationWithError(
    PLXDeviceManager& manager, const platform::Error& error) {
  if (&manager == deviceManager_.get()) fail(error);
}

void CheckForOffersAsyncOperation::plixOffersChannelDidReceiveCode(PlixOffersChannel&,
                                                                   const std::string& code) {
  if (isFinished()) return;
  // Stored before the finish is reported, so whoever hears of success can already read it.
  plixOffersCode_ = code;
  cleanUp();
  didFinishWithError(std::nullopt);
}

void CheckForOffersAsyncOperation::timedOut(platform::Timer&) {
  // This error becomes the cause inside the error fail() builds, so a timeout reports the same
  // code at both levels.
  fail(platform::Error(PlixSetupError::kDomain, PlixSetupError::kCouldNotCheckForPlixOffers));
}

void CheckForOffersAsyncOperation::fail(const std::optional<platform::Error>& cause) {
  if (isFinished()) return;
  cleanUp();
  didFinishWithError(PlixSetupError::errorWithCode(PlixSetupError::kCouldNotCheckForPlixOffers,
                                                   cause, shared_from_this()));
}

// Can run more than once, for example on finish and again in the destructor, hence the null
// checks. The manager and channel stay held, since their own callbacks may have led here.
void CheckForOffersAsyncOperation::cleanUp() {
  if (deviceManager_) {
    deviceManager_->setDelegate({});
    deviceManager_->disconnect();
  }
  if (plixOffersChannel_) plixOffersChannel_->setDelegate({});
  if (timeoutTimer_) timeoutTimer_->invalidate();
  timeoutTimer_.reset();
}
