/*
 * Formats printf-style text from typed arguments. formatv() parses each conversion into a Spec,
 * takes the next argument and offers both to appendPlain(), which writes common cases straight to
 * the output; what it declines goes to formatOne(), which rebuilds a format for snprintf.
 * Arguments carry their kind, and the FormatArg conversions turn that into what the conversion
 * letter needs. Both paths share the same truncation rules, so a change to one must be matched in
 * the other.
 */
#include "platform/core/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {
namespace {

// One parsed conversion: "%-8.3ld" gives flags "-", width 8, precision 3, length "l" and
// conversion 'd'. An empty width or precision means that none was given, which is not the same as
// 0.
struct Spec {
  std::string flags;
  std::optional<int> width;
  std::optional<int> precision;
  std::string length;
  char conversion = 0;
};

// The first pass only measures, the second writes. The extra byte is room for the closing NUL and
// is cut off again; an error gives an empty string.
std::string snprintfString(const std::string& fmt, auto... values) {
  const int size = std::snprintf(nullptr, 0, fmt.c_str(), values...);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), fmt.c_str(), values...);
  out.resize(static_cast<size_t>(size));
  return out;
}

std::string prefix(const Spec& spec) {
  std::string fmt = "%" + spec.flags;
  if (spec.width) fmt += std::to_string(*spec.width);
  if (spec.precision) fmt += "." + std::to_string(*spec.precision);
  return fmt;
}

std::string numberText(const FormatArg& arg) {
  switch (arg.kind()) {
    case FormatArg::Kind::kSigned:
      return std::to_string(arg.asSigned());
    case FormatArg::Kind::kUnsigned:
      return std::to_string(arg.asUnsigned());
    default: {
      char buffer[64];
      // Gives the shortest text that reads back as the same double, such as "0.1".
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, arg.asDouble());
      return std::string(buffer, result.ptr);
    }
  }
}

// The bits a length modifier keeps of an integer argument ("hh" 8, "h" 16, none 32, else 64).
int bitsFor(const std::string& length) {
  if (length == "hh") return 8;
  if (length == "h") return 16;
  if (length.empty()) return 32;
  return 64;
}

// The narrowing casts keep the low bits and their sign: 200 with "hh" becomes -56.
long long truncateSigned(long long value, int bits) {
  switch (bits) {
    case 8:
      return static_cast<int8_t>(value);
    case 16:
      return static_cast<int16_t>(value);
    case 32:
      return static_cast<int32_t>(value);
    default:
      return value;
  }
}

unsigned long long truncateUnsigned(unsigned long long value, int bits) {
  // Shifting by 64 would be undefined, so full width returns early. With 8 bits, 0x1FF becomes
  // 0xFF.
  return bits >= 64 ? value : value & ((1ULL << bits) - 1);
}

template <class Integer>
void appendInteger(std::string& out, Integer value, int base = 10, bool upper = false) {
  // The longest case is a 64-bit value in octal, 22 digits, so the buffer suffices.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, base).ptr;
  if (upper) std::transform(buffer, end, buffer, [](char c) { return char(std::toupper(c)); });
  out.append(buffer, end);
}

// As "%s" prints it: up to the first NUL.
void appendText(std::string& out, std::string_view text) {
  out.append(text.substr(0, text.find('\0')));
}

// The conversions that most formats use, without flags, width or precision, written straight
// into the output; false leaves the rest to snprintf.
bool appendPlain(std::string& out, const Spec& spec, const FormatArg& arg) {
  if (!spec.flags.empty() || spec.width || spec.precision) return false;
  switch (spec.conversion) {
    case 'd':
    case 'i': {
      // An unsigned argument without a length modifier keeps its 64 bits, so 3000000000 under "%d"
      // does not turn into -1294967296.
      const bool wide = arg.kind() == FormatArg::Kind::kUnsigned && spec.length.empty();
      appendInteger(out, truncateSigned(arg.asSigned(), wide ? 64 : bitsFor(spec.length)));
      return true;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      const int base = spec.conversion == 'u' ? 10 : spec.conversion == 'o' ? 8 : 16;
      appendInteger(out, truncateUnsigned(arg.asUnsigned(), bitsFor(spec.length)), base,
                    spec.conversion == 'X');
      return true;
    }
    case 'p':
      out += "0x";
      appendInteger(out, arg.asUnsigned(), 16);
      return true;
    case 's':
    case '@':
      if (arg.kind() == FormatArg::Kind::kText)
        appendText(out, arg.text());
      else
        appendText(out, arg.asObjectText());
      return true;
    default:
      return false;
  }
}

std::string formatOne(const Spec& spec, const FormatArg& arg) {
  const std::string head = prefix(spec);
  switch (spec.conversion) {
    case 'd':
    case 'i': {
      const bool wide = arg.kind() == FormatArg::Kind::kUnsigned && spec.length.empty();
      const long long value = truncateSigned(arg.asSigned(), wide ? 64 : bitsFor(spec.length));
      // The value is already cut to the requested length, so "ll" replaces the format's own
      // modifier and matches the type passed.
      return snprintfString(head + "lld", value);
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      const unsigned long long value = truncateUnsigned(arg.asUnsigned(), bitsFor(spec.length));
      return snprintfString(head + "ll" + spec.conversion, value);
    }
    case 'c':
      return snprintfString(head + "c",
                            static_cast<int>(static_cast<unsigned char>(arg.asSigned())));
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return snprintfString(head + spec.conversion, arg.asDouble());
    case 'p':
      // Made into text first, so that a width pads the whole of it, "0x" included.
      return snprintfString(head + "s", snprintfString("0x%llx", arg.asUnsigned()).c_str());
    case 's':
    case '@':
      return snprintfString(head + "s", arg.asObjectText().c_str());
    default:
      // An unknown conversion is printed as text, "%5y" as "%5y", though its argument has been
      // taken.
      return head + spec.length + spec.conversion;
  }
}

bool isLengthChar(char c) {
  return c == 'h' || c == 'l' || c == 'q' || c == 'L' || c == 'z' || c == 't' || c == 'j';
}

}  // namespace

long long FormatArg::asSigned() const {
  switch (kind_) {
    case Kind::kSigned:
      return signed_;
    case Kind::kUnsigned:
    case Kind::kPointer:
      return static_cast<long long>(unsigned_);
    case Kind::kDouble:
      if (std::isnan(double_)) return 0;
      // Casting a double outside the range of long long is undefined. The bounds lie just inside
      // 2^63, about 9.223e18, and values beyond them go to the limits.
      if (double_ >= 9.2e18) return std::numeric_limits<long long>::max();
      if (double_ <= -9.2e18) return std::numeric_limits<long long>::min();
      return static_cast<long long>(double_);
    default:
      return 0;
  }
}

unsigned long long FormatArg::asUnsigned() const {
  if (kind_ == Kind::kUnsigned || kind_ == Kind::kPointer) return unsigned_;
  // Negative values wrap: -1 becomes the largest unsigned value.
  return static_cast<unsigned long long>(asSigned());
}

double FormatArg::asDouble() const {
  switch (kind_) {
    case Kind::kDouble:
      return double_;
    case Kind::kSigned:
      return static_cast<double>(signed_);
    case Kind::kUnsigned:
      return static_cast<double>(unsigned_);
    default:
      return 0;
  }
}

std::string FormatArg::asObjectText() const {
  switch (kind_) {
    case Kind::kNull:
      return "(null)";
    case Kind::kText:
      return text_;
    case Kind::kPointer:
      return snprintfString("0x%llx", unsigned_);
    default:
      return numberText(*this);
  }
}

std::string formatv(std::string_view format, std::span<const FormatArg> args) {
  size_t expected = format.size();
  for (const auto& arg : args)
    expected += arg.kind() == FormatArg::Kind::kText ? arg.text().size() : 20;
  std::string out;
  out.reserve(expected);
  size_t next = 0;
  static const FormatArg missing;
  // Arguments past the end read as this one empty value, so a format with too many conversions
  // stays within the span.
  auto take = [&]() -> const FormatArg& { return next < args.size() ? args[next++] : missing; };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      const size_t literalEnd = std::min(format.find('%', i), format.size());
      out.append(format.substr(i, literalEnd - i));
      // The loop's own ++i then lands on the '%': for "ab%d", i becomes 1 and then 2.
      i = literalEnd - 1;
      continue;
    }
    Spec spec;
    size_t j = i + 1;
    while (j < format.size() &&
           std::string_view("-+ #0'").find(format[j]) != std::string_view::npos)
      spec.flags += format[j++];
    // A '*' takes its number from the arguments, so width, precision and value must be read in
    // this order. The limit of 4096 bounds the padding and, applied at each digit, keeps value *
    // 10 from overflowing.
    auto readNumber = [&]() -> std::optional<int> {
      if (j < format.size() && format[j] == '*') {
        ++j;
        return static_cast<int>(std::clamp<long long>(take().asSigned(), -4096, 4096));
      }
      if (j >= format.size() || !std::isdigit(static_cast<unsigned char>(format[j])))
        return std::nullopt;
      int value = 0;
      while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
        value = std::min(value * 10 + (format[j++] - '0'), 4096);
      return value;
    };
    spec.width = readNumber();
    if (j < format.size() && format[j] == '.') {
      ++j;
      // A '.' without digits means precision 0.
      spec.precision = readNumber().value_or(0);
    }
    while (j < format.size() && isLengthChar(format[j])) spec.length += format[j++];
    // The format ends inside a conversion: the rest is copied as it stands, so "100%" prints
    // "100%".
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    spec.conversion = format[j];
    i = j;
    // Handled before take(), since "%%" uses up no argument.
    if (spec.conversion == '%') {
      out += '%';
      continue;
    }
    // Only '*' can give a negative width; -8 means left-aligned in 8 columns.
    if (spec.width && *spec.width < 0) {
      spec.flags += '-';
      spec.width = -*spec.width;
    }
    const FormatArg& arg = take();
    if (!appendPlain(out, spec, arg)) out += formatOne(spec, arg);
  }
  return out;
}

}  // namespace platform
