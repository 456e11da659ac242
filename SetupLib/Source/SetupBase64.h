#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Standard Base64 text, always padded, without line breaks.
std::string setup_base64EncodedString(std::span<const std::uint8_t> data);

// Strict decoding: white space is skipped anywhere; any other character outside the alphabet,
// misplaced padding or an incomplete group gives none.
std::optional<std::vector<std::uint8_t>> setup_base64DecodedData(std::string_view text);
