#pragma once

#include <mutex>

#include "platform/core/NotificationCenter.h"

namespace platform {

inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification =
    "ApplicationWillTerminateNotification";
// Posted by the host when the user comes back to the application (its window becomes the
// active one) while it runs in the foreground.
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "ApplicationDidBecomeActiveNotification";
// Posted by the host when the system runs short of memory: caches let go of what they can.
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";

// The application's life as the host reports it: running in the foreground, in the background,
// or terminating. Each change posts its notification, with no sender, on the centre; calls that
// change nothing post nothing. The UI host (and tests) drive it.
class ApplicationLifecycle {
 public:
  enum class State { kForeground, kBackground, kTerminating };

  explicit ApplicationLifecycle(NotificationCenter& center);
  ApplicationLifecycle(const ApplicationLifecycle&) = delete;
  ApplicationLifecycle& operator=(const ApplicationLifecycle&) = delete;

  // The process's application, posting on the default centre.
  static ApplicationLifecycle& shared();

  State state() const;
  bool isInBackground() const { return state() == State::kBackground; }

  void enterBackground();
  void enterForeground();
  void terminate();
  // The user is back: posts the did-become-active notification when in the foreground.
  void becomeActive();
  // Tells the application's caches that memory runs short: posts the memory-warning
  // notification, whatever the state.
  void receiveMemoryWarning();

 private:
  // Moves to the state and posts when it changed.
  void moveTo(State state, const char* notificationName);

  NotificationCenter& center_;
  mutable std::mutex mutex_;
  State state_ = State::kForeground;
};

}  // namespace platform
