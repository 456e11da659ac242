#pragma once

#include "app-interop/VSHApp.h"

inline constexpr const char* kAppUserPreferencesNotification = "kAppUserPreferencesNotification";

// The user's choice, app by app, whether links open in the app instead of the browser: the user
// defaults key "kRoutanaKitAppsPreferencesKey" holds the names of the apps switched off. A change
// posts kAppUserPreferencesNotification with the preferences' class object as sender.
class VSHAppUserPreferences {
 public:
  static constexpr const char* kPreferencesKey = "kRoutanaKitAppsPreferencesKey";

  static bool isAppEnabled(const VSHApp& app);
  // Stores, synchronises and posts only when the value changes.
  static void setAppEnabled(const VSHApp& app, bool enabled);
  // The sender of the change notification.
  static const VSHAppUserPreferences& classObject();

 private:
  VSHAppUserPreferences() = default;
};
