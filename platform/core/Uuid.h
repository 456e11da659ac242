#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A 128-bit universally unique identifier, written as 8-4-4-4-12 upper-case hexadecimal digits.
class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A new random (version 4) identifier.
  static Uuid random();
  // Reads the 8-4-4-4-12 text form, in either case.
  static std::optional<Uuid> parse(std::string_view text);

  const Bytes& bytes() const { return bytes_; }
  std::string string() const;

  bool operator==(const Uuid& other) const = default;
  auto operator<=>(const Uuid& other) const = default;

 private:
  Bytes bytes_;
};

}  // namespace platform
