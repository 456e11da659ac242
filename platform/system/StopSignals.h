#pragma once

#include <functional>

#include "platform/core/RunLoop.h"

namespace platform {

// SIGINT and SIGTERM as events of the main run loop instead of the end of the process. Every
// thread must leave the two signals to it, so a program blocks them with blockAtLoad before any
// thread starts: shared libraries' initialisers run before main, and some start threads.
class StopSignals {
 public:
  // Blocks the two in the calling thread and so in every thread it starts afterwards. For a
  // program's pre-initialisation array, which runs before any shared library's initialiser:
  //   [[gnu::used, gnu::section(".preinit_array")]] static constexpr auto kBlock =
  //       &platform::StopSignals::blockAtLoad;
  static void blockAtLoad(int argc, char** argv, char** environment);

  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // onStop runs on the main run loop for each arrival while the handle lives; an empty handle
  // when the signals could not be taken over.
  FdWatchHandle watch(std::function<void()> onStop) const;

 private:
  int fd_ = -1;
};

}  // namespace platform
