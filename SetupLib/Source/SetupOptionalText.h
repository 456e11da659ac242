#pragma once

#include <optional>
#include <string>

// Equality of texts where an absent text equals nothing, not even another absent one.
inline bool bothPresentAndEqual(const std::optional<std::string>& a,
                                const std::optional<std::string>& b) {
  return a && b && *a == *b;
}
