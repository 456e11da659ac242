/*
 * Overloads that reduce a field to 32 bits; optionals and vectors call hashOf again for what they
 * contain.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Url.h"

// 32-bit hashes of the value classes' fields; an absent value hashes as 0.
namespace plx_hashing {

inline std::uint32_t hashOf(const std::string& text) {
  return static_cast<std::uint32_t>(std::hash<std::string>{}(text));
}
inline std::uint32_t hashOf(const platform::Url& url) {
  return hashOf(url.absoluteString());
}
// Declared early so that the optional overload can find it for an optional vector of strings,
// since argument-dependent lookup would search only std.
template <class T>
std::uint32_t hashOf(const std::vector<T>& values);
template <class T>
requires requires(const T& value) {
  value.hash();
}
std::uint32_t hashOf(const T& value) {
  return static_cast<std::uint32_t>(value.hash());
}
template <class T>
std::uint32_t hashOf(const std::optional<T>& value) {
  return value ? hashOf(*value) : 0;
}
template <class T>
std::uint32_t hashOf(const std::vector<T>& values) {
  // Starting from the size makes length count as well as order; an empty vector gives 0, like an
  // absent value.
  std::uint32_t hash = static_cast<std::uint32_t>(values.size());
  for (const auto& value : values) hash = hash * 31 + hashOf(value);
  return hash;
}

}  // namespace plx_hashing
