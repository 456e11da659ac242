#pragma once

#include <optional>
#include <string>

// Helpers shared by the files of the OAuth 2 library.
namespace vxt_oauth2 {

inline bool isNonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace vxt_oauth2
