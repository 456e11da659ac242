/*
 * Reads take two steps: jsonValueForKey finds the value, then a typed platform converter yields an
 * optional, and an empty one selects the caller's default. Writes go the other way, wrapping the
 * value in a Json for jsonSetValueForKey. Nothing is kept between calls.
 */
#include "SetupLib/Source/SetupJsonLookup.h"

#include "platform/core/JsonLookup.h"

using platform::Json;

std::optional<std::string> setup_stringForKey(const Json& dictionary, std::string_view key,
                                              std::optional<std::string> defaultValue) {
  auto value = platform::jsonString(platform::jsonValueForKey(dictionary, key));
  // The test is on the optional, not on the text, so a stored "" is returned as it is and doesn't
  // bring in the default.
  return value ? value : defaultValue;
}

long setup_integerForKey(const Json& dictionary, std::string_view key, long defaultValue) {
  return platform::jsonInteger(platform::jsonValueForKey(dictionary, key)).value_or(defaultValue);
}

unsigned long setup_uintegerForKey(const Json& dictionary, std::string_view key,
                                   unsigned long defaultValue) {
  return platform::jsonUnsignedInteger(platform::jsonValueForKey(dictionary, key))
      .value_or(defaultValue);
}

double setup_doubleForKey(const Json& dictionary, std::string_view key, double defaultValue) {
  return platform::jsonDouble(platform::jsonValueForKey(dictionary, key)).value_or(defaultValue);
}

bool setup_boolForKey(const Json& dictionary, std::string_view key, bool defaultValue) {
  // The integral part decides, so 0.5 reads as false.
  const auto integer = platform::jsonInteger(platform::jsonValueForKey(dictionary, key));
  // A stored 0 gives false even when defaultValue is true; the default applies only when no
  // integer could be read.
  return integer ? *integer != 0 : defaultValue;
}

std::optional<Json> setup_dictionaryForKey(const Json& dictionary, std::string_view key) {
  return platform::jsonObject(platform::jsonValueForKey(dictionary, key));
}

std::optional<Json> setup_arrayForKey(const Json& dictionary, std::string_view key) {
  return platform::jsonArray(platform::jsonValueForKey(dictionary, key));
}

// The key comes last here but second in the platform call. Both text parameters accept string
// literals, so swapped arguments would still compile.
void setup_setStringValue(Json& dictionary, std::optional<std::string> value,
                          std::string_view key) {
  // An empty string counts as a value and is stored; only an absent one is passed on as nullopt.
  platform::jsonSetValueForKey(dictionary, key,
                               value ? std::optional<Json>(std::move(*value)) : std::nullopt);
}

void setup_setIntegerValue(Json& dictionary, long value, std::string_view key) {
  platform::jsonSetValueForKey(dictionary, key, Json(value));
}

void setup_setUIntegerValue(Json& dictionary, unsigned long value, std::string_view key) {
  platform::jsonSetValueForKey(dictionary, key, Json(value));
}

void setup_setDoubleValue(Json& dictionary, double value, std::string_view key) {
  platform::jsonSetValueForKey(dictionary, key, Json(value));
}

void setup_setBoolValue(Json& dictionary, bool value, std::string_view key) {
  platform::jsonSetValueForKey(dictionary, key, Json(value));
}
