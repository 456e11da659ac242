#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "loom/LMOperationDelegate.h"
#include "platform/core/Error.h"
#include "platform/core/Operation.h"

// Base of background work items that report their progress to a delegate and to blocks: the
// subclass calls didStart, willFinish, didFinish or didFailWithError from its main(). Start,
// finish and failure reach the delegate and then the block on the main thread (before the call
// returns when made there); will-finish is told on the calling thread. Any thread; the
// properties are safe to use from any thread. Held by std::shared_ptr (a queue keeps it).
class LMOperation : public platform::Operation {
 public:
  using Block = std::function<void(LMOperation&)>;
  using FailureBlock = std::function<void(LMOperation&, const platform::Error&)>;

  std::shared_ptr<LMOperationDelegate> delegate() const;
  void setDelegate(std::weak_ptr<LMOperationDelegate> delegate);
  std::optional<platform::Error> lastError() const;
  void setLastError(std::optional<platform::Error> error);
  std::int64_t tag() const { return tag_; }
  void setTag(std::int64_t tag) { tag_ = tag; }
  void setDidStartBlock(Block block);
  void setDidFinishBlock(Block block);
  void setDidFailWithErrorBlock(FailureBlock block);
  void setWillFinishBlock(Block block);

 protected:
  void didStart();
  void didFinish();
  void didFailWithError(const platform::Error& error);
  void willFinish();

  virtual void onMainThreadOperationDidStart();
  virtual void onMainThreadOperationDidFinish();
  virtual void onMainThreadOperationDidFailWithError(const platform::Error& error);

 private:
  // Runs the handler now on the main thread, or later there from any other thread; the
  // operation lives until it ran.
  void performOnMainThread(std::function<void(LMOperation&)> handler);
  template <class T>
  T copyUnderLock(const T& value) const {
    std::lock_guard lock(mutex_);
    return value;
  }

  mutable std::mutex mutex_;
  std::weak_ptr<LMOperationDelegate> delegate_;
  std::optional<platform::Error> lastError_;
  std::atomic<std::int64_t> tag_{0};
  Block didStartBlock_;
  Block didFinishBlock_;
  FailureBlock didFailWithErrorBlock_;
  Block willFinishBlock_;
};
