#pragma once

#include <optional>
#include <string>

namespace platform {

// Times of a file, in seconds since 1970 with the nanoseconds as a fraction.
struct FileTimes {
  // When the file was made; empty when the file system does not keep it or the file is
  // missing.
  static std::optional<double> birthTime(const std::string& path);
  static std::optional<double> modificationTime(const std::string& path);
};

}  // namespace platform
