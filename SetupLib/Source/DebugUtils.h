#pragma once

#include <optional>
#include <string>

// Texts for logs.
class DebugUtils {
 public:
  DebugUtils() = delete;

  // The enum name of a set-up state, or "Passed in unknown setup state!".
  static std::string stringFromSetupState(long setupState);
  // Masks all but the first and last character ("abcdef" → "a****f"); texts of up to two
  // characters are masked whole.
  static std::optional<std::string> obfuscatedStringFromString(
      const std::optional<std::string>& text);
};
