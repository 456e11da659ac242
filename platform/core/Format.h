#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

template <class T>
concept Describable = requires(const T& value) {
  { value.description() } -> std::convertible_to<std::string>;
};

template <class T>
concept Dumpable = requires(const T& value) {
  { value.dump() } -> std::convertible_to<std::string>;
};

// One argument of a printf-style format, captured with its kind so that formatting is
// type-safe: a mismatched conversion prints a converted value, never reads a wrong type.
// "%@" prints an object's description(), a text, a JSON value or a number.
class FormatArg {
 public:
  enum class Kind { kNull, kSigned, kUnsigned, kDouble, kText, kPointer };

  FormatArg() = default;
  FormatArg(std::nullptr_t) {}
  template <std::signed_integral T>
  FormatArg(T value) : kind_(Kind::kSigned), signed_(value) {}
  template <std::unsigned_integral T>
  FormatArg(T value) : kind_(Kind::kUnsigned), unsigned_(value) {}
  template <std::floating_point T>
  FormatArg(T value) : kind_(Kind::kDouble), double_(static_cast<double>(value)) {}
  template <class T>
  requires std::is_enum_v<T> FormatArg(T value)
      : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}
  FormatArg(const char* text) : kind_(text ? Kind::kText : Kind::kNull), text_(text ? text : "") {}
  FormatArg(char* text) : FormatArg(static_cast<const char*>(text)) {}
  FormatArg(std::string text) : kind_(Kind::kText), text_(std::move(text)) {}
  FormatArg(std::string_view text) : kind_(Kind::kText), text_(text) {}
  FormatArg(const void* pointer)
      : kind_(Kind::kPointer), unsigned_(reinterpret_cast<uintptr_t>(pointer)) {}
  template <Describable T>
  FormatArg(const T& value) : kind_(Kind::kText), text_(value.description()) {}
  template <Dumpable T>
  requires(!Describable<T>) FormatArg(const T& value) : kind_(Kind::kText), text_(value.dump()) {}
  template <class T>
  FormatArg(const std::shared_ptr<T>& value) : FormatArg(value ? FormatArg(*value) : FormatArg()) {}
  template <class T>
  FormatArg(const std::optional<T>& value) : FormatArg(value ? FormatArg(*value) : FormatArg()) {}

  Kind kind() const { return kind_; }
  long long asSigned() const;
  unsigned long long asUnsigned() const;
  double asDouble() const;
  // The text that "%@" prints.
  std::string asObjectText() const;
  // The captured text of a text argument (empty for the other kinds).
  const std::string& text() const { return text_; }

 private:
  Kind kind_ = Kind::kNull;
  long long signed_ = 0;
  unsigned long long unsigned_ = 0;
  double double_ = 0;
  std::string text_;
};

// Applies a printf-style format with "%@" to captured arguments (the va_list form).
std::string formatv(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return formatv(fmt, {});
  } else {
    const FormatArg captured[] = {FormatArg(args)...};
    return formatv(fmt, captured);
  }
}

}  // namespace platform
