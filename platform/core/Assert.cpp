/*
 * Reports a failed assertion on standard error, then flushes before aborting, since abort need not
 * write out buffered streams.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void assertionFailure(const std::string& message, const char* function, const char* file,
                      int line) {
  std::fprintf(stderr, "*** Assertion failure in %s, %s:%d: %s\n", function, file, line,
               message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform
