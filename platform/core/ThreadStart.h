#pragma once

#include <functional>
#include <thread>

namespace platform {

// Starts one of the program's own threads, named for debuggers and crash reports (15 bytes at
// most). While body runs the thread has an alternate signal stack, unless it was given one
// already: the handler of a fatal signal, such as the crash capture's, then still runs after
// the thread overflowed its own stack.
std::thread startThread(const char* name, std::function<void()> body);

}  // namespace platform
