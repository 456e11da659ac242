/*
 * Cuts a device id out of a discovery text.
 */
#include "SetupLib/Source/SSDPDeviceID.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Text.h"

std::string ssdp_deviceIDFromText(const std::string& text) {
  const std::string lower = platform::asciiLowercased(text);
  const auto at = lower.find("uuid:");
  // Skips the 5 characters of "uuid:" in the original text, which keeps its case: "UUID:Ab-1"
  // gives "Ab-1".
  return at == std::string::npos ? text : text.substr(at + 5);
}
