/*
 * Asks the system for the thread's id and the processor count, where sysconf()'s -1 on failure
 * becomes 1.
 */
#include "platform/core/ThreadIdentity.h"

#include <unistd.h>

#include <algorithm>

namespace platform {

uint32_t currentKernelThreadId() {
  return static_cast<uint32_t>(::gettid());
}

unsigned processorCount() {
  const long count = ::sysconf(_SC_NPROCESSORS_CONF);
  return static_cast<unsigned>(std::max(1L, count));
}

}  // namespace platform
