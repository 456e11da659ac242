#pragma once

#include <memory>
#include <string>

#include "app-interop/VSHPasteboardManager.h"

// The maker's browser preferences that its apps share through the pasteboard
// "com.veltra.preferences.ambrel": under "Version-1",
// {"com.veltra.preferences.ambrel.openinambrel": the preference, "LastChangeTimestamp": seconds
// since 1970}. Main thread.
class VSHSharedPreferences {
 public:
  static constexpr const char* kAmbrelPasteboardName = "com.veltra.preferences.ambrel";
  static constexpr const char* kVersionKey = "Version-1";
  static constexpr const char* kOpenInAmbrelKey = "com.veltra.preferences.ambrel.openinambrel";

  // The process's preferences on the user's pasteboards, made on first use.
  static std::shared_ptr<VSHSharedPreferences> sharedInstance();
  explicit VSHSharedPreferences(
      std::string directory = platform::NamedPasteboard::defaultDirectory());

  static const char* ambrelPasteboardName() { return kAmbrelPasteboardName; }
  VSHPasteboardManager& ambrelPasteboardManager() { return ambrelPasteboardManager_; }

  // 0 when never set.
  long openInAmbrelPreference();
  void setOpenInAmbrelPreference(long preference);
  void removeAmbrelPasteboard();
  std::string description();

 private:
  VSHPasteboardManager ambrelPasteboardManager_;
};
