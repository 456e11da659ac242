/*
 * Reads typed values from a JSON archive and checks the kind before converting, so that a damaged
 * entry does not throw.
 */
#include "SetupLib/Source/SetupArchiveReading.h"

#include <limits>

std::optional<std::string> archivedString(const platform::Json& archive, std::string_view key) {
  const auto it = archive.find(key);
  if (it == archive.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

uint32_t archivedUInt32(const platform::Json& archive, std::string_view key) {
  const auto it = archive.find(key);
  if (it == archive.end() || !it->is_number_unsigned()) return 0;
  const auto value = it->get<uint64_t>();
  // A value too large reads as 0 instead of wrapping: 4294967297 would otherwise become 1.
  return value <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(value) : 0;
}
