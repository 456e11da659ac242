/*
 * Holds a zone's identifier, display name and offset in minutes, and compares and prints them.
 */
#include "SetupLib/Source/PlixTimeZone.h"

#include "SetupLib/Source/SetupOptionalText.h"
#include "platform/core/Format.h"

PlixTimeZone::PlixTimeZone(std::optional<std::string> identifier,
                           std::optional<std::string> displayName, long gmtOffset)
    : identifier_(std::move(identifier)),
      displayName_(std::move(displayName)),
      gmtOffset_(gmtOffset) {}

bool PlixTimeZone::isEqual(const PlixTimeZone& other) const {
  // A zone that lacks either text isn't equal even to itself.
  return bothPresentAndEqual(identifier_, other.identifier_) &&
         bothPresentAndEqual(displayName_, other.displayName_) && gmtOffset_ == other.gmtOffset_;
}

std::string PlixTimeZone::description() const {
  // Division truncates toward zero, so 330 gives 5 and 30, while -420 gives -7 and 0.
  return platform::format("%@ (\"%@\" UTC+%02d:%02d)", identifier_, displayName_, gmtOffset_ / 60,
                          gmtOffset_ % 60);
}
