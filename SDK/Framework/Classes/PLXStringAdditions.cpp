/*
 * Matches whole strings against patterns and decodes Base64.
 */
#include "SDK/Framework/Classes/PLXStringAdditions.h"

#include <regex>
#include <string>

#include "platform/core/Base64.h"

bool plx_matchesPattern(std::string_view text, std::string_view pattern) {
  // The regex is compiled on each call, and both compiling and matching can throw regex_error, so
  // both are inside the try.
  try {
    return std::regex_match(text.begin(), text.end(), std::regex(std::string(pattern)));
  } catch (const std::regex_error&) {
    return false;
  }
}

std::optional<std::vector<std::uint8_t>> plx_base64DecodedData(std::string_view text) {
  return platform::base64Decode(text);
}
