#include "ThirdParty/HTTPServer/Core/QLNumber.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/core/Text.h"

namespace QLNumber {

namespace {

// The C library's conversion on a NUL-terminated copy: the value, and whether it reported no
// error and took at least one digit.
template <class Convert>
auto convert(std::string_view text, Convert function, bool* ok) {
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const auto converted = function(copy.c_str(), &end, 10);
  *ok = errno == 0 && end != copy.c_str();
  return converted;
}

bool startsNegative(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isspace(c) != 0; });
  return first != text.end() && *first == '-';
}

std::optional<uint64_t> digits(std::string_view text, unsigned base) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    const int digitValue = platform::hexDigitValue(c);
    if (digitValue < 0 || static_cast<unsigned>(digitValue) >= base) return std::nullopt;
    const auto digit = static_cast<unsigned>(digitValue);
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

}  // namespace

bool parseString(std::optional<std::string_view> text, int64_t* value) {
  bool ok = false;
  *value = text ? convert(*text, std::strtoll, &ok) : 0;
  return ok;
}

bool parseString(std::optional<std::string_view> text, uint64_t* value) {
  bool ok = false;
  *value = text ? convert(*text, std::strtoull, &ok) : 0;
  return ok;
}

// The 32-bit forms behave as strtol and strtoul of that width: a value out of range gives the
// nearest end of the range and fails.
bool parseString(std::optional<std::string_view> text, int32_t* value) {
  bool ok = false;
  const long long wide = text ? convert(*text, std::strtoll, &ok) : 0;
  using Limits = std::numeric_limits<int32_t>;
  *value = static_cast<int32_t>(std::clamp<long long>(wide, Limits::min(), Limits::max()));
  return ok && wide == *value;
}

bool parseString(std::optional<std::string_view> text, uint32_t* value) {
  bool ok = false;
  const unsigned long long wide = text ? convert(*text, std::strtoull, &ok) : 0;
  // strtoull negates a "-" number modulo 2^64; its size decides the range, and the negation is
  // then taken modulo 2^32.
  const bool negative = text && startsNegative(*text);
  const unsigned long long magnitude = negative ? 0 - wide : wide;
  if (ok && magnitude <= std::numeric_limits<uint32_t>::max()) {
    *value = static_cast<uint32_t>(wide);
    return true;
  }
  // Without digits the conversion gave 0; otherwise the value was out of range.
  *value = wide == 0 ? 0 : std::numeric_limits<uint32_t>::max();
  return false;
}

std::optional<uint64_t> decimalDigits(std::string_view text) {
  return digits(text, 10);
}

std::optional<uint64_t> hexDigits(std::string_view text) {
  return digits(text, 16);
}

}  // namespace QLNumber
