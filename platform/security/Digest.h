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
  static constexpr std::size_t kMd5Length = 16;
  using Md5 = std::array<std::uint8_t, kMd5Length>;

  static Sha1 sha1(std::span<const std::uint8_t> data);
  // For identifiers and peers' protocols only, never for integrity.
  static Md5 md5(std::span<const std::uint8_t> data);
};

}  // namespace platform
