#include "SetupLib/Source/SSDPDeviceID.h"

#include <algorithm>
#include <cctype>

std::string ssdp_deviceIDFromText(const std::string& text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto at = lower.find("uuid:");
  return at == std::string::npos ? text : text.substr(at + 5);
}
