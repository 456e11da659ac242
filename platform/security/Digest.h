#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace platform {

// Message digests.
class Digest {
 public:
  Digest() = delete;

  static constexpr std::size_t kSha1Length = 20;
  using Sha1 = std::array<std::uint8_t, kSha1Length>;

  static Sha1 sha1(std::span<const std::uint8_t> data);
};

}  // namespace platform
