#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace platform::systemtest {

// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace platform::systemtest
