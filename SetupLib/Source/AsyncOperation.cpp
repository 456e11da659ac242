#include "SetupLib/Source/AsyncOperation.h"

#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"

namespace {
constexpr const char* kOperationMainThreadMessage =
    "AsyncOperation must be used from the main thread";
}

AsyncOperation::~AsyncOperation() {
  // Only the flags remain to settle here: a subclass has already stopped its own work.
  if (!finished_) {
    cancelled_ = true;
    successful_ = false;
    finished_ = true;
  }
}

void AsyncOperation::start() {
  PLATFORM_ASSERT_MAIN_THREAD(kOperationMainThreadMessage);
  PLATFORM_ASSERT(!started_, "Cannot start operation twice");
  started_ = true;
}

void AsyncOperation::cancel() {
  PLATFORM_ASSERT_MAIN_THREAD(kOperationMainThreadMessage);
  cancelled_ = true;
  successful_ = false;
  finished_ = true;
}

void AsyncOperation::didFinishWithError(const std::optional<platform::Error>& error) {
  PLATFORM_ASSERT_MAIN_THREAD(kOperationMainThreadMessage);
  PLATFORM_ASSERT(started_, "Cannot finish operation before starting it");
  PLATFORM_ASSERT(!cancelled_, "Cannot finish an operation after cancelling it");
  PLATFORM_ASSERT(!finished_, "Cannot finish operation twice");
  // The delegate may drop its last reference to this operation while it is told.
  const auto keepAlive = weak_from_this().lock();
  successful_ = !error.has_value();
  finished_ = true;
  if (const auto delegate = delegate_.lock()) delegate->asyncOperation(*this, error);
}
