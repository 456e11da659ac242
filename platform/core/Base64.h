#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Standard Base64 text (RFC 4648 section 4), always padded, without line breaks.
std::string base64Encode(std::span<const std::uint8_t> data);

// Strict decoding: white space is skipped anywhere; any other character outside the alphabet,
// misplaced padding or an incomplete group gives none.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace platform
