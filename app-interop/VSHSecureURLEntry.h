#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the sending app leaves in the shared keychain for a secure URL: who sent it, the real
// URL and the token the secure URL carries. Stored as a JSON object with the keys
// "SourceApplication", "URL" and "TokenID".
struct VSHSecureURLEntry {
  std::optional<std::string> sourceApplication;
  std::optional<std::string> url;
  std::optional<std::string> tokenID;

  std::vector<std::uint8_t> archived() const;
  // Empty when the bytes are no such object.
  static std::optional<VSHSecureURLEntry> unarchived(const std::vector<std::uint8_t>& bytes);

  bool operator==(const VSHSecureURLEntry&) const = default;
};
