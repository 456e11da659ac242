/*
 * Posts accessibility notifications on the default centre and keeps one process-wide screen reader
 * flag, with main-thread assertions in place of a lock.
 */
#include "platform/ui/Accessibility.h"

#include "platform/core/Assert.h"
#include "platform/core/NotificationCenter.h"

namespace platform {
namespace {

// False until setVoiceOverRunning() is first called with true.
bool& voiceOverRunning() {
  static bool running = false;
  return running;
}

}  // namespace

void Accessibility::post(AccessibilityNotification notification, std::any argument) {
  PLATFORM_ASSERT_MAIN_THREAD();
  NotificationCenter::defaultCenter().post(
      kAccessibilityNotification, {{kAccessibilityNotificationKindKey, notification},
                                   {kAccessibilityNotificationArgumentKey, std::move(argument)}});
}

bool Accessibility::isVoiceOverRunning() {
  PLATFORM_ASSERT_MAIN_THREAD();
  return voiceOverRunning();
}

// Posts nothing on a change, so code that depends on the flag must ask again.
void Accessibility::setVoiceOverRunning(bool running) {
  PLATFORM_ASSERT_MAIN_THREAD();
  voiceOverRunning() = running;
}

}  // namespace platform
