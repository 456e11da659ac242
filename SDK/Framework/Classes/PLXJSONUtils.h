#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

// JSON text in and out for the SDK's channels.
class PLXJSONUtils {
 public:
  PLXJSONUtils() = delete;

  // None when the text does not parse or its top level is not an array or an object.
  static std::optional<platform::Json> parseJSON(std::string_view text,
                                                 std::optional<platform::Error>* error = nullptr);
  // Compact text.
  static std::string writeJSON(const platform::Json& value);
  // Both absent, or both parse to equal objects or to equal arrays; key order and white space
  // don't matter.
  static bool isJSONString(const std::optional<std::string>& text,
                           const std::optional<std::string>& equivalentTo);
};
