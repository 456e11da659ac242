#pragma once

#include <memory>

#include "platform/core/UserDefaults.h"

// Clears the sign-in keys of the app's user defaults. Class operations only.
class UserDefaults {
 public:
  // The common beginning of the sign-in keys ("kVeltraAuthDefaultKeySSOIdentityUserID", ...).
  static constexpr const char* kSignInKeyPrefix = "kVeltraAuthDefaultKey";

  UserDefaults() = delete;

  // Removes every key that begins with kSignInKeyPrefix and writes the defaults; the standard
  // defaults when null.
  static void clearAllDefaults(std::shared_ptr<platform::UserDefaults> defaults = nullptr);
};
