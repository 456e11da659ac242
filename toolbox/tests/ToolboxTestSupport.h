/*
 * Turns text into a byte vector for tests that need bodies.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace toolboxtest {

inline std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace toolboxtest
