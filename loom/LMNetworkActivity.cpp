/*
 * Keeps one process-wide flag for pending network work and changes the status bar indicator only
 * when that flag flips. The flag is read and written under a single mutex, and the indicator
 * itself is set on the main thread.
 */
#include "loom/LMNetworkActivity.h"

#include <mutex>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"

namespace {

std::mutex& activityMutex() {
  // A function-local static is built on first use, even when several threads arrive together.
  static std::mutex mutex;
  return mutex;
}

// Whether network work is pending.
bool pending = false;

void showIndicator(bool visible) {
  const auto apply = [visible] {
    platform::Application::shared()->setNetworkActivityIndicatorVisible(visible);
  };
  if (platform::isMainThread()) {
    apply();
  } else {
    platform::DispatchQueue::main()->async(apply);
  }
}

}  // namespace

void LMNetworkActivity::enableNetworkActivity() {
  std::lock_guard lock(activityMutex());
  // A flag, not a count: after two enables, one disable hides the indicator.
  if (pending) return;
  pending = true;
  showIndicator(true);
}

void LMNetworkActivity::disableNetworkActivity() {
  std::lock_guard lock(activityMutex());
  if (!pending) return;
  pending = false;
  showIndicator(false);
}
