/*
 * Picks the zone from a device's list that best fits the phone's zone. The name is modernised and
 * lower-cased, then compared with the identifiers; the offset decides only when no identifier
 * matches. Both passes go through the list in order, so its order settles ties.
 */
#include "SetupLib/Source/PlixTimeZoneUtils.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/core/Text.h"
#include "platform/core/TimeZone.h"

namespace {

const std::map<std::string, std::string, std::less<>>& deprecatedNames() {
  // Keys are in lower case because the lookup lower-cases the name first; a key with a capital
  // would never be found.
  static const std::map<std::string, std::string, std::less<>> names = {
      {"us/arizona", "America/Phoenix"},     {"us/central", "America/Chicago"},
      {"us/eastern", "America/New_York"},    {"us/hawaii", "Pacific/Honolulu"},
      {"us/pacific", "America/Los_Angeles"}, {"us/michigan", "America/Detroit"},
      {"us/mountain", "America/Denver"},
  };
  return names;
}

}  // namespace

std::optional<std::string> PlixTimeZoneUtils::timeZoneNameFromDeprecatedTimeZoneName(
    std::string_view name) {
  const auto& names = deprecatedNames();
  const auto it = names.find(platform::asciiLowercased(name));
  if (it == names.end()) return std::nullopt;
  return it->second;
}

std::optional<PlixTimeZone> PlixTimeZoneUtils::bestMatchTimeZoneToTimeZone(
    std::string_view timeZoneName, long secondsFromGMT,
    const std::vector<PlixTimeZone>& plixTimeZones) {
  // "US/Pacific" becomes "america/los_angeles" here, while a name outside the table is only
  // lower-cased.
  const std::string name = platform::asciiLowercased(
      timeZoneNameFromDeprecatedTimeZoneName(timeZoneName).value_or(std::string(timeZoneName)));
  for (const auto& zone : plixTimeZones)
    if (zone.identifier() && platform::asciiLowercased(*zone.identifier()) == name) return zone;
  // Zones carry minutes, so -25200 seconds becomes -420 before the comparison.
  const long offsetMinutes = secondsFromGMT / 60;
  for (const auto& zone : plixTimeZones)
    if (zone.gmtOffset() == offsetMinutes) return zone;
  return std::nullopt;
}

std::optional<PlixTimeZone> PlixTimeZoneUtils::bestMatchSystemTimeZoneInPlixTimeZones(
    const std::vector<PlixTimeZone>& plixTimeZones) {
  const auto zone = platform::TimeZone::system();
  return bestMatchTimeZoneToTimeZone(zone.name(), zone.secondsFromGMT(), plixTimeZones);
}
