#pragma once

#include <memory>
#include <optional>

#include "SetupLib/Source/NetworkRequest.h"
#include "SetupLib/Source/ProfiledAsyncOperation.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"

// One request as an operation: starting it executes the request, success finishes it, and a
// failed execution is retried (at once after a time-out, else after kRetryDelay) until
// maxRetryCount executions have failed, which fails the operation with set-up error 0.
class NetworkRequestAsyncOperation : public ProfiledAsyncOperation, public NetworkRequestDelegate {
 public:
  static constexpr unsigned kDefaultMaxRetryCount = 5;
  static constexpr double kRetryDelay = 3.0;
  // Only make() builds operations of this family.
  using Key = platform::PassKey<NetworkRequestAsyncOperation>;

  static std::shared_ptr<NetworkRequestAsyncOperation> operationWithNetworkRequest(
      std::shared_ptr<NetworkRequest> request);
  NetworkRequestAsyncOperation(Key, std::shared_ptr<NetworkRequest> request);
  ~NetworkRequestAsyncOperation() override;

  void start() override;
  void cancel() override;

  const std::shared_ptr<NetworkRequest>& networkRequest() const { return networkRequest_; }
  // Executions allowed in all (at least one is made).
  unsigned maxRetryCount() const { return maxRetryCount_; }
  void setMaxRetryCount(unsigned count) { maxRetryCount_ = count; }
  // Failed executions so far.
  unsigned retryCount() const { return retryCount_; }
  void setRetryCount(unsigned count) { retryCount_ = count; }

  void networkRequestDidComplete(NetworkRequest& request) override;
  void networkRequest(NetworkRequest& request, const platform::Error& error) override;
  void networkRequestWasCancelled(NetworkRequest& request) override;

 protected:
  // An event of this run: start time, duration, value 1 for success else 0, and the retry
  // count; without a type when none is given.
  plxl::PLXLEvent outcomeEvent(std::optional<plxl::PLXLEventType> type) const;

  // Makes an operation of a subclass and makes it its request's delegate.
  template <class Operation, class... Args>
  static std::shared_ptr<Operation> make(Args&&... args) {
    auto operation = std::make_shared<Operation>(Key(), std::forward<Args>(args)...);
    operation->attachToRequest();
    return operation;
  }

 private:
  void attachToRequest();
  void detachFromRequest();

  std::shared_ptr<NetworkRequest> networkRequest_;
  unsigned maxRetryCount_ = kDefaultMaxRetryCount;
  unsigned retryCount_ = 0;
  platform::TaskHandle pendingRetry_;
};
