#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SetupLib/Source/PlixTimeZone.h"

// Matching the phone's time zone to the zones a device offers.
class PlixTimeZoneUtils {
 public:
  PlixTimeZoneUtils() = delete;

  // The modern name of an old "US/..." zone name (any case), else none.
  static std::optional<std::string> timeZoneNameFromDeprecatedTimeZoneName(std::string_view name);

  // The first zone named like the given zone (ignoring case, old names modernised), else the
  // first with its current offset from GMT, else none.
  static std::optional<PlixTimeZone> bestMatchTimeZoneToTimeZone(
      std::string_view timeZoneName, long secondsFromGMT,
      const std::vector<PlixTimeZone>& plixTimeZones);
  // The same for the system's time zone.
  static std::optional<PlixTimeZone> bestMatchSystemTimeZoneInPlixTimeZones(
      const std::vector<PlixTimeZone>& plixTimeZones);
};
