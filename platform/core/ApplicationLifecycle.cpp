/*
 * Keeps one state under a mutex and announces changes to it on the notification centre. The three
 * transitions share moveTo, which drops repeats and any move after termination, while becomeActive
 * and receiveMemoryWarning post without changing the state.
 */
#include "platform/core/ApplicationLifecycle.h"

namespace platform {

ApplicationLifecycle::ApplicationLifecycle(NotificationCenter& center) : center_(center) {}

ApplicationLifecycle& ApplicationLifecycle::shared() {
  static ApplicationLifecycle lifecycle(NotificationCenter::defaultCenter());
  return lifecycle;
}

ApplicationLifecycle::State ApplicationLifecycle::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void ApplicationLifecycle::enterBackground() {
  moveTo(State::kBackground, kApplicationDidEnterBackgroundNotification);
}

void ApplicationLifecycle::enterForeground() {
  moveTo(State::kForeground, kApplicationWillEnterForegroundNotification);
}

void ApplicationLifecycle::terminate() {
  moveTo(State::kTerminating, kApplicationWillTerminateNotification);
}

void ApplicationLifecycle::becomeActive() {
  // state() has released the lock by the time of the post, so another thread may change the state
  // in between.
  if (state() != State::kForeground) return;
  center_.post(kApplicationDidBecomeActiveNotification);
}

void ApplicationLifecycle::receiveMemoryWarning() {
  center_.post(kApplicationDidReceiveMemoryWarningNotification);
}

void ApplicationLifecycle::moveTo(State state, const char* notificationName) {
  {
    std::lock_guard lock(mutex_);
    // Nothing comes back from termination.
    if (state_ == state || state_ == State::kTerminating) return;
    state_ = state;
  }
  // Posted outside the lock: an observer that calls state() from within the post would otherwise
  // block on the mutex its own thread holds.
  center_.post(notificationName);
}

}  // namespace platform
