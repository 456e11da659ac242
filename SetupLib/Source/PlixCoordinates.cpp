/*
 * Formats a position as text, with %g shortening long fractions.
 */
#include "SetupLib/Source/PlixCoordinates.h"

#include "platform/core/Format.h"

std::string PlixCoordinates::description() const {
  return platform::format("%g\u00b0 Lat, %g\u00b0 Lon", latitude_, longitude_);
}
