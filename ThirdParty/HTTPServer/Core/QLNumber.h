#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Number parsing with a success flag.
namespace QLNumber {

// The C library's base-10 conversions: leading white space and a sign are accepted, digits are
// taken up to the first other character. True when the conversion reports no error (so a text
// without digits, or a value out of range, fails); the value is stored in every case. A missing
// text stores 0 and fails.
bool parseString(std::optional<std::string_view> text, int64_t* value);
bool parseString(std::optional<std::string_view> text, uint64_t* value);
bool parseString(std::optional<std::string_view> text, int32_t* value);
bool parseString(std::optional<std::string_view> text, uint32_t* value);

// Strict forms for numbers from the wire: the whole text is one or more digits and the value
// fits; nothing else (no sign, no white space, no trailing bytes).
std::optional<uint64_t> decimalDigits(std::string_view text);
std::optional<uint64_t> hexDigits(std::string_view text);

}  // namespace QLNumber
