/*
 * Encodes a byte span as Base64 text through the platform encoder.
 */
#include "SDK/Framework/Classes/PLXDataAdditions.h"

#include "platform/core/Base64.h"

std::string plx_base64EncodedString(std::span<const std::uint8_t> data) {
  return platform::base64Encode(data);
}
