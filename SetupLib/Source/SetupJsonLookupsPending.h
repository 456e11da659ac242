/*
 * Typed lookups in a JSON object, built on three helpers: valueForKey finds the entry, isNumber
 * tests whether it can be read as a number, and numberValue converts it. Each lookup checks the
 * kind first and converts only then, so a missing key and a value of the wrong kind end the same
 * way, in the default or in an empty optional.
 */
#pragma once
// Stand-in for the set-up library's typed JSON lookups until they land on main; same names and
// behaviour, replaced by the real header at merge.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

namespace setup_pending {

// Answers a pointer into object, not a copy, so it must not outlive object or a change to it. A
// value that isn't an object is treated like a missing key.
inline const platform::Json* valueForKey(const platform::Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Accepts the null pointer that valueForKey gives for a missing key, so callers need no test of
// their own.
inline bool isNumber(const platform::Json* value) {
  return value && (value->is_number() || value->is_boolean());
}

// Call this only after isNumber has agreed, since anything but a boolean is read as a double.
inline double numberValue(const platform::Json& value) {
  return value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>();
}

}  // namespace setup_pending

inline std::optional<std::string> setup_stringForKey(const platform::Json& object,
                                                     std::string_view key,
                                                     std::optional<std::string> defaultValue = {}) {
  const auto* value = setup_pending::valueForKey(object, key);
  return value && value->is_string() ? std::optional(value->get<std::string>()) : defaultValue;
}

inline long setup_integerForKey(const platform::Json& object, std::string_view key,
                                long defaultValue = 0) {
  const auto* value = setup_pending::valueForKey(object, key);
  if (!setup_pending::isNumber(value)) return defaultValue;
  // Integers skip the detour through double, which is exact only up to 2^53: 9007199254740993
  // would come back as 9007199254740992.
  if (value->is_number_integer()) return value->get<long>();
  // Booleans and fractions end here: true gives 1, and 2.9 is cut to 2.
  return static_cast<long>(setup_pending::numberValue(*value));
}

inline double setup_doubleForKey(const platform::Json& object, std::string_view key,
                                 double defaultValue = 0.0) {
  const auto* value = setup_pending::valueForKey(object, key);
  return setup_pending::isNumber(value) ? setup_pending::numberValue(*value) : defaultValue;
}

inline bool setup_boolForKey(const platform::Json& object, std::string_view key,
                             bool defaultValue = false) {
  const auto* value = setup_pending::valueForKey(object, key);
  return setup_pending::isNumber(value) ? setup_pending::numberValue(*value) != 0 : defaultValue;
}

inline std::optional<platform::Json> setup_dictionaryForKey(const platform::Json& object,
                                                            std::string_view key) {
  const auto* value = setup_pending::valueForKey(object, key);
  // The optional holds a copy, so unlike the helper's pointer it stays valid when object changes.
  return value && value->is_object() ? std::optional(*value) : std::nullopt;
}

inline std::optional<platform::Json> setup_arrayForKey(const platform::Json& object,
                                                       std::string_view key) {
  const auto* value = setup_pending::valueForKey(object, key);
  return value && value->is_array() ? std::optional(*value) : std::nullopt;
}
