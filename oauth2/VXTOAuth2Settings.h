#pragma once

#include <optional>
#include <string>

// Deployment settings of the sign-in: server hosts, client secrets and salts. A setting is the
// environment variable of its name, else the user default of that name, else the main bundle's
// information value of that name. Secrets read here must never be logged or described.
class VXTOAuth2Settings {
 public:
  VXTOAuth2Settings() = delete;

  // Empty when the setting is missing or empty everywhere.
  static std::optional<std::string> stringForKey(const std::string& key);
  // The setting, or the fallback when it is missing.
  static std::string stringForKey(const std::string& key, const std::string& fallback);
};
