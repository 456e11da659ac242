#include "SetupLib/Source/PlixLocale.h"

#include "SetupLib/Source/SetupOptionalText.h"
#include "platform/core/Format.h"

PlixLocale::PlixLocale(std::optional<std::string> identifier,
                       std::optional<std::string> displayName)
    : identifier_(std::move(identifier)), displayName_(std::move(displayName)) {}

bool PlixLocale::isEqual(const PlixLocale& other) const {
  return bothPresentAndEqual(identifier_, other.identifier_) &&
         bothPresentAndEqual(displayName_, other.displayName_);
}

std::string PlixLocale::description() const {
  return platform::format("%@ \"(%@\")", identifier_, displayName_);
}
