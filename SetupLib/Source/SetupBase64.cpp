/*
 * Passes set-up's Base64 encoding and decoding on to the platform library, adding no checks.
 */
#include "SetupLib/Source/SetupBase64.h"

#include "platform/core/Base64.h"

std::string setup_base64EncodedString(std::span<const std::uint8_t> data) {
  return platform::base64Encode(data);
}

std::optional<std::vector<std::uint8_t>> setup_base64DecodedData(std::string_view text) {
  return platform::base64Decode(text);
}
