/*
 * Turns the start and line count of a log ring into a small JSON text and back. Parsing yields
 * nothing at the first failed check, so callers get either a complete description or none. Writing
 * uses version 1, one of the two versions that parsing accepts.
 */
#include "toolbox/CALLogDescription.h"

#include <cmath>

#include "platform/core/Json.h"

namespace {

// A JSON number read as a signed 32-bit integer (fractions truncated, wider values wrapped).
std::optional<std::int32_t> int32Member(const platform::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  // Wrapping can change the sign: 2147483648 becomes -2147483648, which the caller rejects, while
  // 4294967297 becomes 1.
  if (it->is_number_integer()) return static_cast<std::int32_t>(it->get<std::int64_t>());
  const double value = it->get<double>();
  // The bound lies just under 2^63, because converting a double outside the 64-bit range is
  // undefined. So 2.9 reads as 2, and 1e19 gives nothing.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(value));
}

}  // namespace

std::optional<CALLogDescription> CALLogDescription::logDescriptionFromJSONString(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto json = platform::parseJson(*text);
  if (!json || !json->is_object()) return std::nullopt;
  const auto version = int32Member(*json, "version");
  const auto index = int32Member(*json, "log_index");
  const auto count = int32Member(*json, "log_count");
  if (!version || !index || !count) return std::nullopt;
  // With negatives gone, the unsigned casts below keep the value. Whether the start lies inside
  // the ring is not checked here; the log reader does that itself.
  if ((*version != 0 && *version != 1) || *index < 0 || *count < 0) return std::nullopt;
  return CALLogDescription(static_cast<std::uint32_t>(*index), static_cast<std::uint32_t>(*count));
}

std::string CALLogDescription::JSONString() const {
  platform::Json json = platform::Json::object();
  json["version"] = 1;
  json["log_index"] = logIndex_;
  json["log_count"] = logCount_;
  return platform::writeJson(json);
}
