#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Cryptographically secure random numbers from the kernel's generator.
class Random {
 public:
  Random() = delete;

  static void fill(std::span<std::uint8_t> buffer);
  static std::vector<std::uint8_t> bytes(std::size_t count);
  static std::uint64_t uint64();
  // Uniform in [0, 1).
  static double uniformDouble();
  // Uniform in [low, high], both included; low must not exceed high.
  static std::uint64_t uniformInt(std::uint64_t low, std::uint64_t high);
  static std::int64_t uniformInt(std::int64_t low, std::int64_t high);
};

}  // namespace platform
