#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "SDK/Framework/Classes/PLXTypedValueLookup.h"
#include "platform/core/Json.h"

// The JSON strings of the media model's enumerations.
namespace plx_enum_names {

struct Entry {
  long value;
  const char* name;
};

inline std::optional<long> valueForName(std::span<const Entry> table, std::string_view name) {
  for (const auto& entry : table)
    if (name == entry.name) return entry.value;
  return std::nullopt;
}

inline const char* nameForValue(std::span<const Entry> table, long value) {
  for (const auto& entry : table)
    if (entry.value == value) return entry.name;
  return nullptr;
}

// None when the key holds no string; unknown for a string outside the table.
inline std::optional<long> valueForKey(const platform::Json& json, std::string_view key,
                                       std::span<const Entry> table, long unknown) {
  const auto name = plx_stringForKey(json, key);
  if (!name) return std::nullopt;
  return valueForName(table, *name).value_or(unknown);
}

}  // namespace plx_enum_names
