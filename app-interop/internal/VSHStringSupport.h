#pragma once

#include <string>
#include <string_view>

// Text helpers shared by the files of the app interop library.
namespace vsh_interop {

inline std::string replacingAll(std::string text, std::string_view what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace vsh_interop
