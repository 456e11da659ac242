#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

// Reads of our own keyed archives, which may come from older or damaged files: a missing value
// or one of the wrong kind reads as absent (or 0).
std::optional<std::string> archivedString(const platform::Json& archive, std::string_view key);
uint32_t archivedUInt32(const platform::Json& archive, std::string_view key);
