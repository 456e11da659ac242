/*
 * Turns values into text for logs: set-up state numbers become their enum names, and strings are
 * masked down to their outer characters. The masking counts UTF-8 characters rather than bytes,
 * through a local helper, so a multi-byte letter at either end stays whole.
 */
#include "SetupLib/Source/DebugUtils.h"

#include <vector>

#include "SetupLib/Source/SetupState.h"

namespace {

// The text split into UTF-8 characters (a stray byte counts as one).
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    // The byte at i is taken whatever its value, so each pass moves forward and the loop ends.
    // Bytes of the form 10xxxxxx then join it: for C3 A9, A9 & C0 is 80, so both bytes form one
    // character.
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    out.push_back(text.substr(i, next - i));
    i = next;
  }
  return out;
}

}  // namespace

std::string DebugUtils::stringFromSetupState(long setupState) {
  switch (setupState) {
    case SetupStateUnknown:
      return "SetupStateUnknown";
    case SetupStateDisconnected:
      return "SetupStateDisconnected";
    case SetupStateDisconnectedExternalClientAccessed:
      return "SetupStateDisconnectedExternalClientAccessed";
    case SetupStateScanning:
      return "SetupStateScanning";
    case SetupStateScanningWrongSSID:
      return "SetupStateScanningWrongSSID";
    case SetupStateBeingConfigured:
      return "SetupStateBeingConfigured";
    case SetupStateBeingConfiguredWrongPassword:
      return "SetupStateBeingConfiguredWrongPassword";
    case SetupStateBeingConfiguredPossiblyWrongPassword:
      return "SetupStateBeingConfiguredPossiblyWrongPassword";
    case SetupStateObtainingIPAddress:
      return "SetupStateObtainingIPAddress";
    case SetupStateObtainingIPAddressBadAP:
      return "SetupStateObtainingIPAddressBadAP";
    case SetupStateCheckingGlobalConnectivity:
      return "SetupStateCheckingGlobalConnectivity";
    case SetupStateCheckingGlobalConnectivityBadRouter:
      return "SetupStateCheckingGlobalConnectivityBadRouter";
    case SetupStateConnected:
      return "SetupStateConnected";
    case SetupStateConnectedNotWifiSaved:
      return "SetupStateConnectedNotWifiSaved";
    case SetupStateConnectedUpdateOnly:
      return "SetupStateConnectedUpdateOnly";
    case ClientOnlySetupStateRebooting:
      return "ClientOnlySetupStateRebooting";
    // The parameter is a plain long, so numbers outside the enum can arrive here.
    default:
      return "Passed in unknown setup state!";
  }
}

std::optional<std::string> DebugUtils::obfuscatedStringFromString(
    const std::optional<std::string>& text) {
  // No text stays no text, while an empty text gives an empty string.
  if (!text) return std::nullopt;
  const auto parts = characters(*text);
  // Showing the first and last of two characters would reveal everything. The early return also
  // keeps size() - 2 below from wrapping around.
  if (parts.size() <= 2) return std::string(parts.size(), '*');
  return parts.front() + std::string(parts.size() - 2, '*') + parts.back();
}
