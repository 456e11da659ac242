#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Json.h"

namespace platform {

// Property lists as JSON values: dictionaries are objects, data is a JSON binary value,
// integers, reals, booleans, strings and arrays are themselves. Dates read as reals (seconds
// since 1970); there is no null.
class PropertyList {
 public:
  PropertyList() = delete;

  // A binary or XML property list; empty when the bytes are neither.
  static std::optional<Json> read(std::span<const std::uint8_t> bytes);
  // Whether the bytes are a binary property list with a dictionary key that is not text (such
  // a list is refused by read, though other writers can make one).
  static bool hasNonTextKey(std::span<const std::uint8_t> bytes);
  // The value as a binary property list; empty when it holds what a property list cannot: a
  // null, a text with a NUL character, or an integer past the signed 64-bit range.
  static std::optional<std::vector<std::uint8_t>> writeBinary(const Json& value);
};

}  // namespace platform
