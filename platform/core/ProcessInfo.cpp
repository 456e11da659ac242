/*
 * Answers each question with a fresh system or C library call, caching nothing here, and turns a
 * failed lookup into an empty optional.
 */
#include "platform/core/ProcessInfo.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::optional<std::string> ProcessInfo::processName() {
  const char* name = program_invocation_short_name;
  if (name == nullptr || *name == '\0') return std::nullopt;
  return std::string(name);
}

int32_t ProcessInfo::processIdentifier() {
  return static_cast<int32_t>(::getpid());
}

uintptr_t ProcessInfo::currentThreadHandle() {
  return static_cast<uintptr_t>(::pthread_self());
}

std::optional<std::string> ProcessInfo::environmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // A variable set to the empty string yields an empty string, not nullopt.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> ProcessInfo::executablePath() {
  std::error_code error;
  // The link names the running executable; the error_code overload reports a failure without
  // throwing.
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !path.is_absolute()) return std::nullopt;
  return path.string();
}

}  // namespace platform
