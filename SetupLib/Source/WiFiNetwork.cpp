/*
 * Turns a network's raw numbers into values for display: a signal level into a percentage, and
 * authentication and cipher types into their enum names through fixed tables.
 */
#include "SetupLib/Source/WiFiNetwork.h"

#include <array>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace {

// Indexed by WPAAuthType, so the order must follow the enum: value 7 gives "WPAAuthWPA2_PSK". A
// new enum value needs its name at the same position.
constexpr std::array<const char*, 9> kAuthTypeNames = {
    "WPAAuthUnknown",       "WPAAuthNoneOpen",  "WPAAuthNoneWEP",
    "WPAAuthNoneWEPShared", "WPAAuthIEEE8021X", "WPAAuthWPA_PSK",
    "WPAAuthWPA_EAP",       "WPAAuthWPA2_PSK",  "WPAAuthWPA2_EAP"};
constexpr std::array<const char*, 6> kCipherTypeNames = {"WPACipherUnknown", "WPACipherNone",
                                                         "WPACipherWEP",     "WPACipherTKIP",
                                                         "WPACipherCCMP",    "WPACipherAES"};

}  // namespace

unsigned long WiFiNetwork::signalLevelAsPercentage() const {
  if (signalLevel_ < -94) return 0;
  if (signalLevel_ > -36) return 100;
  // For example, -65 gives 30 * 100 / 60 = 50. The ends do not meet the limits exactly: -94 gives
  // 1 and -36 gives 98.
  return static_cast<unsigned long>((static_cast<double>(signalLevel_) + 95.0) * 100.0 / 60.0);
}

std::string WiFiNetwork::localizedStringForWPAAuthType(long authType) {
  // The range is checked before the cast, which would turn a negative value into a huge index.
  PLATFORM_ASSERT(authType >= 0 && authType < static_cast<long>(kAuthTypeNames.size()),
                  platform::format("Invalid auth type enum value: %d", authType));
  return kAuthTypeNames[static_cast<std::size_t>(authType)];
}

std::string WiFiNetwork::localizedStringForWPACipherType(long cipherType) {
  PLATFORM_ASSERT(cipherType >= 0 && cipherType < static_cast<long>(kCipherTypeNames.size()),
                  platform::format("Invalid cipher type enum value: %d", cipherType));
  return kCipherTypeNames[static_cast<std::size_t>(cipherType)];
}

std::string WiFiNetwork::localizedAuthType() const {
  return localizedStringForWPAAuthType(authType_);
}

std::string WiFiNetwork::localizedCipherType() const {
  return localizedStringForWPACipherType(cipherType_.value_or(WPACipherUnknown));
}
