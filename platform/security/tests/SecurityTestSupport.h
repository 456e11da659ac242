#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::securitytest {

// The bytes of a text, for the digest, key and certificate calls that take raw bytes.
inline std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace platform::securitytest
