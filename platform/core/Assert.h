#pragma once

#include <string>

namespace platform {

// Prints "Assertion failure in <function>, <file>:<line>: <message>" to standard error and
// aborts. Programming errors only; expected failures are reported as Error values.
[[noreturn]] void assertionFailure(const std::string& message, const char* function,
                                   const char* file, int line);

}  // namespace platform

#define PLATFORM_ASSERT(condition, message)                                                        \
  do {                                                                                             \
    if (!(condition))                                                                              \
      ::platform::assertionFailure((message), static_cast<const char*>(__PRETTY_FUNCTION__),       \
                                   __FILE__, __LINE__);                                            \
  } while (false)

#define PLATFORM_ASSERT_MAIN_THREAD(message) PLATFORM_ASSERT(::platform::isMainThread(), message)
