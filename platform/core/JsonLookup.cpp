/*
 * Reads typed values out of parsed JSON through pointers that may be null, so a lookup can be
 * passed straight to a typed read and a missing key ends as an empty optional. The numeric reads
 * share one gate that admits numbers and booleans, then convert by the stored kind. Writing goes
 * through a single setter that also removes keys.
 */
#include "platform/core/JsonLookup.h"

#include <cmath>
#include <limits>

#include "platform/core/Assert.h"

namespace platform {
namespace {

bool isNumeric(const Json* value) {
  return value != nullptr && (value->is_number() || value->is_boolean());
}

// A fraction truncated towards zero, held within [low, high] (converting an out-of-range
// double to an integer is undefined).
template <class Integer>
Integer truncated(double value) {
  constexpr auto low = std::numeric_limits<Integer>::min();
  constexpr auto high = std::numeric_limits<Integer>::max();
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(low)) return low;
  // With a 64-bit long, the maximum rounds up to 2^63 as a double, which no longer fits, so
  // equality must saturate too.
  if (value >= static_cast<double>(high)) return high;
  return static_cast<Integer>(value);
}

}  // namespace

const Json* jsonValueForKey(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> jsonString(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<long> jsonInteger(const Json* value) {
  if (!isNumeric(value)) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_unsigned()) return static_cast<long>(value->get<unsigned long>());
  if (value->is_number_integer()) return value->get<long>();
  return truncated<long>(value->get<double>());
}

std::optional<unsigned long> jsonUnsignedInteger(const Json* value) {
  if (!isNumeric(value)) return std::nullopt;
  // Read directly so that values above the long maximum survive. The rest goes through
  // jsonInteger, which cannot be empty after the check above: 2.9 gives 2, and true gives 1.
  if (value->is_number_unsigned()) return value->get<unsigned long>();
  // Negative values wrap, as an unsigned read of a signed number does.
  return static_cast<unsigned long>(*jsonInteger(value));
}

std::optional<double> jsonDouble(const Json* value) {
  if (!isNumeric(value)) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  return value->get<double>();
}

std::optional<bool> jsonBool(const Json* value) {
  if (!isNumeric(value)) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  // Compared as a double, since truncating first would turn 0.5 into false.
  return value->get<double>() != 0.0;
}

std::optional<Json> jsonObject(const Json* value) {
  if (value == nullptr || !value->is_object()) return std::nullopt;
  return *value;
}

std::optional<Json> jsonArray(const Json* value) {
  if (value == nullptr || !value->is_array()) return std::nullopt;
  return *value;
}

void jsonSetValueForKey(Json& object, std::string_view key, std::optional<Json> value) {
  PLATFORM_ASSERT(object.is_object() || object.is_null(), "typed writes need a JSON object");
  if (object.is_null()) object = Json::object();
  // An existing key keeps its place and takes the new value; erasing an absent key does nothing.
  if (value)
    object[std::string(key)] = std::move(*value);
  else
    object.erase(std::string(key));
}

}  // namespace platform
