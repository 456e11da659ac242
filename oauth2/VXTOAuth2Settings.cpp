/*
 * Takes the first non-empty value from the three sources, so a variable set to an empty string
 * does not hide a user default or bundle value that comes later in the search.
 */
#include "oauth2/VXTOAuth2Settings.h"

#include "platform/core/Bundle.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/UserDefaults.h"

std::optional<std::string> VXTOAuth2Settings::stringForKey(const std::string& key) {
  if (auto value = platform::ProcessInfo::environmentValue(key); value && !value->empty())
    return value;
  if (auto value = platform::UserDefaults::standard()->stringForKey(key); value && !value->empty())
    return value;
  if (auto value = platform::Bundle::main().infoString(key); value && !value->empty()) return value;
  return std::nullopt;
}

std::string VXTOAuth2Settings::stringForKey(const std::string& key, const std::string& fallback) {
  return stringForKey(key).value_or(fallback);
}
