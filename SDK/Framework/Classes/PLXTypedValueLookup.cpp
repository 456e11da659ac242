/*
 * Reads and writes typed values in a JSON dictionary. Each getter looks up the key, passes the
 * result to the converter for its type and falls back when that yields nothing: scalars and
 * strings to the default, objects and arrays to none. A caller therefore can't tell a missing key
 * from a refused value, and one that must know looks the key up itself, as PLXReceiverStatus does.
 */
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"

#include "platform/core/JsonLookup.h"

using platform::Json;

std::optional<std::string> plx_stringForKey(const Json& dictionary, std::string_view key,
                                            std::optional<std::string> defaultValue) {
  auto value = platform::jsonString(platform::jsonValueForKey(dictionary, key));
  // Tests whether there is a value, not its text, so an empty string from the converter wins over
  // the default.
  return value ? value : defaultValue;
}

long plx_integerForKey(const Json& dictionary, std::string_view key, long defaultValue) {
  return platform::jsonInteger(platform::jsonValueForKey(dictionary, key)).value_or(defaultValue);
}

// Needed for numbers above the largest long, which plx_integerForKey can't return.
unsigned long plx_uintegerForKey(const Json& dictionary, std::string_view key,
                                 unsigned long defaultValue) {
  return platform::jsonUnsignedInteger(platform::jsonValueForKey(dictionary, key))
      .value_or(defaultValue);
}

double plx_doubleForKey(const Json& dictionary, std::string_view key, double defaultValue) {
  return platform::jsonDouble(platform::jsonValueForKey(dictionary, key)).value_or(defaultValue);
}

// A stored false is returned even when the default is true; the default counts only when the
// converter gives none.
bool plx_boolForKey(const Json& dictionary, std::string_view key, bool defaultValue) {
  return platform::jsonBool(platform::jsonValueForKey(dictionary, key)).value_or(defaultValue);
}

// Has no default parameter, so the caller picks the fallback with value_or.
std::optional<Json> plx_dictionaryForKey(const Json& dictionary, std::string_view key) {
  return platform::jsonObject(platform::jsonValueForKey(dictionary, key));
}

std::optional<Json> plx_arrayForKey(const Json& dictionary, std::string_view key) {
  return platform::jsonArray(platform::jsonValueForKey(dictionary, key));
}

void plx_setStringValue(Json& dictionary, std::optional<std::string> value, std::string_view key) {
  // A missing string is passed on as nullopt, not as a JSON null, which keeps the two cases apart
  // for jsonSetValueForKey.
  platform::jsonSetValueForKey(dictionary, key,
                               value ? std::optional<Json>(std::move(*value)) : std::nullopt);
}

void plx_setIntegerValue(Json& dictionary, long value, std::string_view key) {
  platform::jsonSetValueForKey(dictionary, key, Json(value));
}

void plx_setUIntegerValue(Json& dictionary, unsigned long value, std::string_view key) {
  platform::jsonSetValueForKey(dictionary, key, Json(value));
}

void plx_setDoubleValue(Json& dictionary, double value, std::string_view key) {
  platform::jsonSetValueForKey(dictionary, key, Json(value));
}

void plx_setBoolValue(Json& dictionary, bool value, std::string_view key) {
  platform::jsonSetValueForKey(dictionary, key, Json(value));
}
