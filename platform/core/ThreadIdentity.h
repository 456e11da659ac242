#pragma once

#include <cstdint>

namespace platform {

// The kernel's identifier of the calling thread.
uint32_t currentKernelThreadId();
// The number of processors the host has, at least 1.
unsigned processorCount();

}  // namespace platform
