/*
 * Classifies characters by fixed ASCII ranges, so the process locale has no effect and bytes above
 * 127 compare and copy unchanged.
 */
#include "platform/core/Text.h"

#include <algorithm>

namespace platform {
namespace {

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::string_view kWhitespace = " \t\r\n\f\v";

}  // namespace

std::string asciiLowercased(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lowered);
  return out;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowered(x) == lowered(y);
         });
}

// The result points into the caller's characters, which must outlive it. For " ab " begin is 1 and
// the last match 2, so the length is 2.
std::string_view trimmedAsciiWhitespace(std::string_view text) {
  const auto begin = text.find_first_not_of(kWhitespace);
  // Empty or all-blank text has to leave here: substr() throws when it starts at npos.
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kWhitespace) - begin + 1);
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace platform
