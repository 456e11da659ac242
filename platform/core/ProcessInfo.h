#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Facts about the running process and the calling thread.
class ProcessInfo {
 public:
  ProcessInfo() = delete;

  // The short name the program was started under; empty when it can't be had.
  static std::optional<std::string> processName();
  static int32_t processIdentifier();
  // The calling thread's handle, as a pointer-sized value (printed with "%p").
  static uintptr_t currentThreadHandle();
  // The value of an environment variable; empty when the variable is not set.
  static std::optional<std::string> environmentValue(const std::string& name);
  // The absolute path of the running program's file; empty when it can't be had.
  static std::optional<std::string> executablePath();
};

}  // namespace platform
