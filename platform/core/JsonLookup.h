#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

namespace platform {

// Typed reads of JSON values that never convert across kinds: numbers and booleans read as
// each other (true is 1, a non-zero number is true), text is never parsed and null is never
// accepted. Integer reads of a fraction truncate towards zero and saturate at the type's limits.

// The value under key when object is a JSON object that has it, else null.
const Json* jsonValueForKey(const Json& object, std::string_view key);

std::optional<std::string> jsonString(const Json* value);
std::optional<long> jsonInteger(const Json* value);
std::optional<unsigned long> jsonUnsignedInteger(const Json* value);
std::optional<double> jsonDouble(const Json* value);
std::optional<bool> jsonBool(const Json* value);
std::optional<Json> jsonObject(const Json* value);
std::optional<Json> jsonArray(const Json* value);

// Stores value under key (an empty value removes the key). object must be a JSON object (or
// null, which becomes an empty object).
void jsonSetValueForKey(Json& object, std::string_view key, std::optional<Json> value);

}  // namespace platform
