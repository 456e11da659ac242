#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Whether the whole text matches the regular expression (ECMAScript syntax); an invalid
// pattern matches nothing.
bool plx_matchesPattern(std::string_view text, std::string_view pattern);

// Strict standard Base64: white space is skipped; a character outside the alphabet, misplaced
// or excess padding, data after padding or an incomplete last group give none.
std::optional<std::vector<std::uint8_t>> plx_base64DecodedData(std::string_view text);
