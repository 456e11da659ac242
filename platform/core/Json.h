#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"

namespace platform {

// JSON values keep their keys in insertion order, so request bodies are written in the order
// their builders add keys.
using Json = nlohmann::ordered_json;

inline constexpr const char* kJsonErrorDomain = "JsonErrorDomain";

// Parses JSON text. Unless fragments are allowed, the top level must be an array or an object.
// Invalid text (including invalid UTF-8) gives an empty optional and, when asked, an error.
std::optional<Json> parseJson(std::string_view text, bool allowFragments = false,
                              std::optional<Error>* error = nullptr);

// Compact JSON text; invalid UTF-8 in strings is replaced rather than failing.
std::string writeJson(const Json& value);

// Equality that ignores the order of object keys.
bool jsonEquivalent(const Json& a, const Json& b);

}  // namespace platform
