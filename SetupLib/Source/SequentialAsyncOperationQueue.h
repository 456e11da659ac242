#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "SetupLib/Source/AsyncOperation.h"
#include "analytics.pb.h"
#include "platform/core/PassKey.h"

// Runs a fixed list of operations one after another on the main thread. A failure ends the run
// unless the failed operation is optional; the end method then hears (queue, error, context).
class SequentialAsyncOperationQueue
    : public AsyncOperationDelegate,
      public std::enable_shared_from_this<SequentialAsyncOperationQueue> {
 public:
  using Operations = std::vector<std::shared_ptr<AsyncOperation>>;
  using DidEndCallback =
      std::function<void(SequentialAsyncOperationQueue& queue,
                         const std::optional<platform::Error>& error, const std::any& contextInfo)>;

  // The end method is called on the delegate while the delegate is alive; the queue does not
  // keep it alive.
  template <class Delegate>
  static std::shared_ptr<SequentialAsyncOperationQueue> create(
      Operations operations, const std::weak_ptr<Delegate>& delegate,
      void (Delegate::*didEndSelector)(SequentialAsyncOperationQueue&,
                                       const std::optional<platform::Error>&, const std::any&),
      std::any contextInfo = {}) {
    DidEndCallback didEnd;
    if (didEndSelector) {
      didEnd = [delegate, didEndSelector](SequentialAsyncOperationQueue& queue,
                                          const std::optional<platform::Error>& error,
                                          const std::any& context) {
        if (const auto strong = delegate.lock()) ((*strong).*didEndSelector)(queue, error, context);
      };
    }
    return create(std::move(operations), std::move(didEnd), std::move(contextInfo));
  }
  // The same with the end method as a callback, or none.
  static std::shared_ptr<SequentialAsyncOperationQueue> create(Operations operations,
                                                               DidEndCallback didEnd,
                                                               std::any contextInfo = {});

  void execute();
  // Cancels the running operation and all that follow it and drops the list; no end call.
  void cancel();

  // Whether the run ended without an error (valid after the end call).
  bool isSuccessful() const { return successful_; }
  bool isCancelled() const { return cancelled_; }
  bool didStartExecution() const { return didStartExecution_; }
  size_t currentOperationIndex() const { return currentOperationIndex_; }
  const std::any& delegateContextInfo() const { return contextInfo_; }

  // None after a cancel of a run that had begun.
  const std::optional<Operations>& operations() const { return operations_; }
  void setOperations(std::optional<Operations> operations);

  // The events of every started profiled operation, in list order.
  std::vector<plxl::PLXLEvent> analyticsEventsInContext(int32_t context) const;

  void asyncOperation(AsyncOperation& operation,
                      const std::optional<platform::Error>& error) override;

  SequentialAsyncOperationQueue(platform::PassKey<SequentialAsyncOperationQueue>,
                                Operations operations, DidEndCallback didEnd, std::any contextInfo);

 private:
  void executeOperationAtIndex(size_t index);
  void notifyQueueDidFinishWithError(const std::optional<platform::Error>& error);

  std::optional<Operations> operations_;
  DidEndCallback didEnd_;
  std::any contextInfo_;
  size_t currentOperationIndex_ = 0;
  bool didStartExecution_ = false;
  bool cancelled_ = false;
  bool successful_ = false;
};
