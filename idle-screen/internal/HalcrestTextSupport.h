#pragma once

#include <algorithm>
#include <cctype>
#include <string>

// Text helpers shared by the files of the idle screen library.
namespace halcrest_support {

inline std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace halcrest_support
