#pragma once

#include <string>
#include <string_view>

namespace platform {

// ASCII-only text helpers for protocol text (header names, hosts, hex), where locale rules
// must not apply.

std::string asciiLowercased(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
// The text without leading and trailing ASCII white space (space, tab, CR, LF, FF, VT).
std::string_view trimmedAsciiWhitespace(std::string_view text);
// The value of a hexadecimal digit of either case, or -1.
int hexDigitValue(char c);

}  // namespace platform
