#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Conversions between the UTF-8 text the system's code keeps and the UTF-16 code units that
// text ranges count. Malformed input (bad UTF-8 sequences, lone surrogates) becomes U+FFFD.

std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);
// Appends the UTF-8 bytes of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// Whether the code unit is the first or the second half of a surrogate pair.
inline bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point starting at index (a lone surrogate gives U+FFFD), and the number of code
// units it takes.
struct CodePointAt {
  char32_t codePoint = 0;
  std::int32_t length = 0;
};
CodePointAt codePointAt(std::u16string_view text, std::int32_t index);

}  // namespace platform
