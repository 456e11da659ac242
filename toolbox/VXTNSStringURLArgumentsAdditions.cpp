/*
 * Escapes and unescapes a single URL argument byte by byte, so a character of several UTF-8 bytes
 * becomes several escapes: "é" is "%C3%A9".
 */
#include "toolbox/VXTNSStringURLArgumentsAdditions.h"

#include "platform/core/Text.h"
#include "platform/core/Utf8.h"

namespace {

bool isUnreserved(unsigned char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '-' || ch == '_' || ch == '.' || ch == '~';
}

}  // namespace

std::string vxt_stringByEscapingForURLArgument(std::string_view argument) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(argument.size());
  for (const char ch : argument) {
    // A negative char would give a negative index into kHex below.
    const auto byte = static_cast<unsigned char>(ch);
    if (isUnreserved(byte)) {
      escaped += ch;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    }
  }
  return escaped;
}

std::optional<std::string> vxt_stringByUnescapingFromURLArgument(std::string_view argument) {
  std::string decoded;
  decoded.reserve(argument.size());
  for (std::size_t i = 0; i < argument.size(); ++i) {
    const char ch = argument[i];
    if (ch == '+') {
      decoded += ' ';
    } else if (ch == '%') {
      // The "%" and its two digits must all be there; "%4" at the end leaves 2 characters and
      // fails.
      if (argument.size() - i < 3) return std::nullopt;
      const int high = platform::hexDigitValue(argument[i + 1]);
      const int low = platform::hexDigitValue(argument[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      decoded += static_cast<char>(high << 4 | low);
      // Skips the digits; the loop's own step passes the "%". A "+" decoded from "%2B" is
      // therefore not turned into a space.
      i += 2;
    } else {
      decoded += ch;
    }
  }
  // Checked only on the whole result, since one escape may be just part of a character.
  if (!platform::isValidUtf8(decoded)) return std::nullopt;
  return decoded;
}
