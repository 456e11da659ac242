#pragma once

#include <memory>
#include <optional>

#include "platform/core/Error.h"

class AsyncOperation;

class AsyncOperationDelegate {
 public:
  virtual ~AsyncOperationDelegate() = default;
  // The operation has finished, successfully when there is no error.
  virtual void asyncOperation(AsyncOperation& operation,
                              const std::optional<platform::Error>& error) = 0;
};

// A step that is started once on the main thread and finishes once, telling its delegate.
// Operations are owned by std::shared_ptr. A subclass that does work extends start() (base
// first, then checks isCancelled()), extends cancel() (stops its work, then the base) and
// stops its work in its own destructor too.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
 public:
  AsyncOperation() = default;
  virtual ~AsyncOperation();
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  virtual void start();
  // Marks the operation cancelled and finished without telling the delegate.
  virtual void cancel();

  bool isStarted() const { return started_; }
  bool isCancelled() const { return cancelled_; }
  bool isFinished() const { return finished_; }
  bool isSuccessful() const { return successful_; }
  bool isOptional() const { return optional_; }
  void setIsOptional(bool optional) { optional_ = optional; }

  std::weak_ptr<AsyncOperationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<AsyncOperationDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

 protected:
  // Called by the subclass when its work ends.
  virtual void didFinishWithError(const std::optional<platform::Error>& error);

 private:
  bool started_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
  bool successful_ = false;
  bool optional_ = false;
  std::weak_ptr<AsyncOperationDelegate> delegate_;
};
