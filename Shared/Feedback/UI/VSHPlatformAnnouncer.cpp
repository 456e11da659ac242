/*
 * Hands each text straight to the platform's accessibility post, keeping no state.
 */
#include "Shared/Feedback/UI/VSHPlatformAnnouncer.h"

#include "platform/ui/Accessibility.h"

void VSHPlatformAnnouncer::announce(const std::string& text) {
  platform::Accessibility::post(platform::AccessibilityNotification::ScreenChanged, text);
}
