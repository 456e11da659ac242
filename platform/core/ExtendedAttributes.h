#pragma once

#include <string>
#include <string_view>

namespace platform {

// Extended attributes of files in the user name space. Names are given without the name-space
// prefix. Changes answer 0 or an errno value.
struct ExtendedAttributes {
  static bool has(const std::string& path, const std::string& name);
  static int set(const std::string& path, const std::string& name, std::string_view value);
  static int remove(const std::string& path, const std::string& name);
  // Whether an errno value means that the file system keeps no such attributes.
  static bool isUnsupported(int error);
  // Whether an errno value means that the attribute was not there.
  static bool isMissing(int error);
};

}  // namespace platform
