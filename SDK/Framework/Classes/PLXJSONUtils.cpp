/*
 * Wraps the platform's JSON reader and writer for the channels and compares two JSON texts by
 * content.
 */
#include "SDK/Framework/Classes/PLXJSONUtils.h"

std::optional<platform::Json> PLXJSONUtils::parseJSON(std::string_view text,
                                                      std::optional<platform::Error>* error) {
  return platform::parseJson(text, false, error);
}

std::string PLXJSONUtils::writeJSON(const platform::Json& value) {
  return platform::writeJson(value);
}

// Text that doesn't parse equals nothing, not even itself: "{" against "{" is false. {"a":1,"b":2}
// matches {"b":2,"a":1}, while [] against {} is false because the kinds differ.
bool PLXJSONUtils::isJSONString(const std::optional<std::string>& text,
                                const std::optional<std::string>& equivalentTo) {
  if (!text && !equivalentTo) return true;
  if (!text || !equivalentTo) return false;
  const auto first = parseJSON(*text);
  const auto second = parseJSON(*equivalentTo);
  if (!first || !second) return false;
  const bool bothObjects = first->is_object() && second->is_object();
  const bool bothArrays = first->is_array() && second->is_array();
  return (bothObjects || bothArrays) && platform::jsonEquivalent(*first, *second);
}
