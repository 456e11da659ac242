#pragma once

#include <optional>
#include <string>
#include <string_view>

// Percent-escapes one URL argument: every byte outside ASCII letters, digits and "-_.~"
// becomes "%" and two upper-case hexadecimal digits (a space is "%20", never "+").
std::string vxt_stringByEscapingForURLArgument(std::string_view argument);

// "+" becomes " ", then percent escapes are decoded; empty when an escape is malformed or the
// result is not UTF-8.
std::optional<std::string> vxt_stringByUnescapingFromURLArgument(std::string_view argument);
