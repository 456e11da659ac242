#include "ThirdParty/HTTPServer/Core/QLNumber.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/core/Text.h"

namespace QLNumber {

namespace {

// Runs a strto* conversion on a NUL-terminated copy and reports errno-level failure.
template <class Result, class Convert>
bool convert(std::optional<std::string_view> text, Result* value, Convert function) {
  if (!text) {
    *value = 0;
    return false;
  }
  const std::string copy(*text);
  char* end = nullptr;
  errno = 0;
  const auto converted = function(copy.c_str(), &end, 10);
  bool ok = errno == 0 && end != copy.c_str();
  if constexpr (sizeof(converted) > sizeof(Result)) {
    // long is wider than 32 bits here: the 32-bit forms check their own range.
    if (converted > static_cast<decltype(converted)>(std::numeric_limits<Result>::max()) ||
        converted < static_cast<decltype(converted)>(std::numeric_limits<Result>::min()))
      ok = false;
  }
  *value = static_cast<Result>(converted);
  return ok;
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
  return convert(text, value, std::strtoll);
}

bool parseString(std::optional<std::string_view> text, uint64_t* value) {
  return convert(text, value, std::strtoull);
}

bool parseString(std::optional<std::string_view> text, int32_t* value) {
  return convert(text, value, std::strtol);
}

bool parseString(std::optional<std::string_view> text, uint32_t* value) {
  // strtoul is 64 bits wide here; a minus sign negates modulo 2^32 as the 32-bit form would.
  if (!text) {
    *value = 0;
    return false;
  }
  int64_t wide = 0;
  const std::string copy(*text);
  char* end = nullptr;
  errno = 0;
  const long long converted = std::strtoll(copy.c_str(), &end, 10);
  wide = converted;
  const bool ok = errno == 0 && end != copy.c_str() &&
                  wide <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max()) &&
                  wide >= -static_cast<int64_t>(std::numeric_limits<uint32_t>::max());
  *value = static_cast<uint32_t>(wide);
  return ok;
}

std::optional<uint64_t> decimalDigits(std::string_view text) {
  return digits(text, 10);
}

std::optional<uint64_t> hexDigits(std::string_view text) {
  return digits(text, 16);
}

}  // namespace QLNumber
