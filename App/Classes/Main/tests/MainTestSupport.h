#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace maintest {

// A loopback origin where nothing listens, for the services a test keeps off the network.
inline constexpr const char* kNobody = "http://127.0.0.1:9";

// The whole of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace maintest
