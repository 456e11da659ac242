#pragma once

#include <string>

namespace platform {

// Prints "Assertion failure in <function>, <file>:<line>: <message>" to standard error and
// aborts. Programming errors only; expected failures are reported as Error values.
[[noreturn]] void assertionFailure(const std::string& message, const char* function,
                                   const char* file, int line);

// Whether the caller runs on the process's main thread (cheap: answered once per thread).
bool isMainThread();

namespace detail {
inline const char* mainThreadMessage(const char* message = "Must be called on the main thread") {
  return message;
}
}  // namespace detail

}  // namespace platform

#define PLATFORM_ASSERT(condition, message)                                                        \
  do {                                                                                             \
    if (!(condition))                                                                              \
      ::platform::assertionFailure((message), static_cast<const char*>(__PRETTY_FUNCTION__),       \
                                   __FILE__, __LINE__);                                            \
  } while (false)

// The confinement check of main-thread classes, first thing in each public method. The message
// is optional; the failure names the method either way.
#define PLATFORM_ASSERT_MAIN_THREAD(...)                                                           \
  PLATFORM_ASSERT(::platform::isMainThread(), ::platform::detail::mainThreadMessage(__VA_ARGS__))
