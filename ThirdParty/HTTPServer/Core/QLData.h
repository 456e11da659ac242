#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Digests and text forms of byte data used by the server.
namespace QLData {

using Bytes = std::vector<uint8_t>;

Bytes md5Digest(std::span<const uint8_t> data);
Bytes sha1Digest(std::span<const uint8_t> data);
// Two lower-case hexadecimal digits per byte.
std::string hexStringValue(std::span<const uint8_t> data);
// Standard alphabet, "=" padding, no line breaks.
std::string base64Encoded(std::span<const uint8_t> data);
// Lenient decoding: bytes outside the alphabet are skipped, "=" ends the data and an
// incomplete final group without "=" is dropped.
Bytes base64Decoded(std::string_view text);

std::span<const uint8_t> bytesOf(std::string_view text);

}  // namespace QLData
