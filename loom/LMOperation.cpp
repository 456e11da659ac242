/*
 * Carries an operation's progress from the working thread to its listeners. The protected notices
 * called by a subclass hop to the main thread, except will-finish, which stays on the calling
 * thread; each then tells the delegate first and the matching block second. Delegate, blocks and
 * last error share one mutex, which is held only while a value is copied or replaced, never while
 * a listener runs.
 */
#include "loom/LMOperation.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

using platform::Error;

std::shared_ptr<LMOperationDelegate> LMOperation::delegate() const {
  std::lock_guard lock(mutex_);
  // The operation holds its delegate weakly, so this is null once the delegate is gone. The
  // returned pointer keeps it alive for the length of the caller's notice.
  return delegate_.lock();
}

void LMOperation::setDelegate(std::weak_ptr<LMOperationDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::optional<Error> LMOperation::lastError() const {
  return copyUnderLock(lastError_);
}

void LMOperation::setLastError(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  lastError_ = std::move(error);
}

void LMOperation::setDidStartBlock(Block block) {
  std::lock_guard lock(mutex_);
  didStartBlock_ = std::move(block);
}

void LMOperation::setDidFinishBlock(Block block) {
  std::lock_guard lock(mutex_);
  didFinishBlock_ = std::move(block);
}

void LMOperation::setDidFailWithErrorBlock(FailureBlock block) {
  std::lock_guard lock(mutex_);
  didFailWithErrorBlock_ = std::move(block);
}

void LMOperation::setWillFinishBlock(Block block) {
  std::lock_guard lock(mutex_);
  willFinishBlock_ = std::move(block);
}

void LMOperation::didStart() {
  performOnMainThread([](LMOperation& self) { self.onMainThreadOperationDidStart(); });
}

void LMOperation::didFinish() {
  performOnMainThread([](LMOperation& self) { self.onMainThreadOperationDidFinish(); });
}

void LMOperation::didFailWithError(const Error& error) {
  // Stored before the notice is sent, so a listener that reads lastError() during the failure
  // notice finds an error already there.
  setLastError(error);
  performOnMainThread(
      [error](LMOperation& self) { self.onMainThreadOperationDidFailWithError(error); });
}

void LMOperation::willFinish() {
  if (const auto listener = delegate()) listener->loomOperationWillFinish(*this);
  // The block is called from a copy with the mutex released. The mutex is not recursive, so a
  // block that set a property of this operation under the lock would deadlock. Replacing the block
  // meanwhile does not disturb the running copy.
  if (const auto block = copyUnderLock(willFinishBlock_)) block(*this);
}

void LMOperation::onMainThreadOperationDidStart() {
  if (const auto listener = delegate()) listener->loomOperationDidStart(*this);
  if (const auto block = copyUnderLock(didStartBlock_)) block(*this);
}

void LMOperation::onMainThreadOperationDidFinish() {
  if (const auto listener = delegate()) listener->loomOperationDidFinish(*this);
  if (const auto block = copyUnderLock(didFinishBlock_)) block(*this);
}

void LMOperation::onMainThreadOperationDidFailWithError(const Error& error) {
  if (const auto listener = delegate()) listener->loomOperationDidFail(*this, error);
  if (const auto block = copyUnderLock(didFailWithErrorBlock_)) block(*this, error);
}

void LMOperation::performOnMainThread(std::function<void(LMOperation&)> handler) {
  if (platform::isMainThread()) {
    handler(*this);
    return;
  }
  // The queued closure owns the operation, so it cannot be destroyed before the handler runs. This
  // needs an operation already held by a shared_ptr; otherwise shared_from_this throws.
  auto self = std::static_pointer_cast<LMOperation>(shared_from_this());
  platform::DispatchQueue::main()->async(
      [self = std::move(self), handler = std::move(handler)] { handler(*self); });
}
