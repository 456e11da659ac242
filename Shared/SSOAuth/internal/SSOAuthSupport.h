#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Helpers shared by the files of the SSO library: keychain items and stored values are bytes
// that hold text.
namespace sso_auth {

inline std::string textOf(const std::vector<uint8_t>& data) {
  return std::string(data.begin(), data.end());
}

inline std::vector<uint8_t> bytesOf(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace sso_auth
