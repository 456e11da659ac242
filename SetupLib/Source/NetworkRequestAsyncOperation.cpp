/*
 * Runs one network request as an operation and executes it again after a failure until the retry
 * limit is reached. The factory makes the operation its request's delegate and start() sends the
 * request. The outcome then comes back through the delegate calls, which finish the operation or
 * arrange another execution. Cancelling and destruction share one path that unhooks the delegate
 * before it cancels the request.
 */
#include "SetupLib/Source/NetworkRequestAsyncOperation.h"

#include "SetupLib/Source/PlixSetupError.h"
#include "platform/net/UrlError.h"
#include "toolbox/VXTLogger.h"

NetworkRequestAsyncOperation::NetworkRequestAsyncOperation(Key,
                                                           std::shared_ptr<NetworkRequest> request)
    : networkRequest_(std::move(request)) {}

std::shared_ptr<NetworkRequestAsyncOperation>
NetworkRequestAsyncOperation::operationWithNetworkRequest(std::shared_ptr<NetworkRequest> request) {
  return make<NetworkRequestAsyncOperation>(std::move(request));
}

NetworkRequestAsyncOperation::~NetworkRequestAsyncOperation() {
  detachFromRequest();
}

void NetworkRequestAsyncOperation::attachToRequest() {
  // Shares the operation's ownership but points at its delegate base. The request stores it
  // weakly, so the two don't keep each other alive. It needs shared_from_this(), so it can't run
  // in the constructor.
  const std::shared_ptr<NetworkRequestDelegate> self(shared_from_this(), this);
  networkRequest_->setDelegate(self);
}

void NetworkRequestAsyncOperation::detachFromRequest() {
  if (!networkRequest_) return;
  // Cleared first, so that cancel() doesn't call back into an operation that is being cancelled or
  // destroyed.
  networkRequest_->setDelegate({});
  networkRequest_->cancel();
}

void NetworkRequestAsyncOperation::start() {
  ProfiledAsyncOperation::start();
  if (isCancelled()) return;
  networkRequest_->execute();
}

void NetworkRequestAsyncOperation::cancel() {
  // A retry waiting out its pause is withdrawn too: a cancelled operation sends nothing more.
  pendingRetry_.cancel();
  detachFromRequest();
  ProfiledAsyncOperation::cancel();
}

void NetworkRequestAsyncOperation::networkRequestDidComplete(NetworkRequest&) {
  if (isCancelled()) return;
  didFinishWithError(std::nullopt);
}

void NetworkRequestAsyncOperation::networkRequest(NetworkRequest& request,
                                                  const platform::Error& error) {
  VXTLogger::sharedLogger()->logFuncError(__func__, "NetworkRequest: %@ has failed with error: %@",
                                          request, error);
  if (isCancelled()) return;
  ++retryCount_;
  // The count already includes this failure: with a limit of 5 the fifth failure ends the
  // operation, and a limit of 0 or 1 ends it at the first.
  if (retryCount_ >= maxRetryCount_) {
    didFinishWithError(PlixSetupError(PlixSetupError::kDeviceCommunicationNetworkError, error,
                                      shared_from_this()));
    return;
  }
  const auto cause = error.underlyingError();
  if (cause && cause->domain() == platform::UrlError::kDomain &&
      cause->code() == platform::UrlError::kTimedOut) {
    networkRequest_->execute();
    return;
  }
  // The handle is kept so that cancel() can withdraw the retry; the weak pointer lets the request
  // go away during the pause.
  pendingRetry_ = platform::RunLoop::main().postAfter(
      kRetryDelay, [weak = std::weak_ptr<NetworkRequest>(networkRequest_)] {
        if (const auto request = weak.lock()) request->execute();
      });
}

void NetworkRequestAsyncOperation::networkRequestWasCancelled(NetworkRequest&) {}

plxl::PLXLEvent NetworkRequestAsyncOperation::outcomeEvent(
    std::optional<plxl::PLXLEventType> type) const {
  plxl::PLXLEvent event;
  if (type) event.set_type(*type);
  event.set_timems(static_cast<int64_t>(startTime() * 1000));
  event.set_durationms(static_cast<int64_t>(duration() * 1000));
  event.set_value(isSuccessful() ? 1 : 0);
  event.set_count(retryCount());
  return event;
}
