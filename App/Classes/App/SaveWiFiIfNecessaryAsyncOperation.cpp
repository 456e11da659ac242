/*
 * Puts a condition in front of a single save request. The device's state is read when the
 * operation starts, not when it is created, so it can be queued behind steps that are still to
 * run. If a request is needed, an inner operation sends it and its outcome, error or none, becomes
 * the outcome of this one.
 */
#include "App/Classes/App/SaveWiFiIfNecessaryAsyncOperation.h"

#include "SetupLib/Source/SaveWiFiRequestAsyncOperation.h"
#include "SetupLib/Source/SetupState.h"
#include "platform/core/Assert.h"

std::shared_ptr<SaveWiFiIfNecessaryAsyncOperation> SaveWiFiIfNecessaryAsyncOperation::create(
    std::string userAgent, std::shared_ptr<SetupPlixDevice> device) {
  return std::make_shared<SaveWiFiIfNecessaryAsyncOperation>(
      platform::PassKey<SaveWiFiIfNecessaryAsyncOperation>(), std::move(userAgent),
      std::move(device));
}

SaveWiFiIfNecessaryAsyncOperation::SaveWiFiIfNecessaryAsyncOperation(
    platform::PassKey<SaveWiFiIfNecessaryAsyncOperation>, std::string userAgent,
    std::shared_ptr<SetupPlixDevice> device)
    : userAgent_(std::move(userAgent)), device_(std::move(device)) {}

SaveWiFiIfNecessaryAsyncOperation::~SaveWiFiIfNecessaryAsyncOperation() {
  // The inner operation is a shared object that may outlive this one, so it is told to stop.
  if (saveWiFiOperation_) saveWiFiOperation_->cancel();
}

void SaveWiFiIfNecessaryAsyncOperation::start() {
  AsyncOperation::start();
  if (isCancelled()) return;
  if (device_->setupState() != SetupStateConnectedNotWifiSaved) {
    didFinishWithError(std::nullopt);
    return;
  }
  saveWiFiOperation_ = SaveWiFiRequestAsyncOperation::create(userAgent_, device_);
  // Set before the start, so that an end reported during start is heard.
  saveWiFiOperation_->setDelegate(
      std::static_pointer_cast<SaveWiFiIfNecessaryAsyncOperation>(shared_from_this()));
  saveWiFiOperation_->start();
}

void SaveWiFiIfNecessaryAsyncOperation::cancel() {
  if (saveWiFiOperation_) saveWiFiOperation_->cancel();
  AsyncOperation::cancel();
}

void SaveWiFiIfNecessaryAsyncOperation::asyncOperation(
    AsyncOperation& operation, const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT(&operation == saveWiFiOperation_.get(), "Got result for wrong operation.");
  // An end that arrives after cancel is dropped.
  if (isCancelled() || isFinished()) return;
  didFinishWithError(error);
}
