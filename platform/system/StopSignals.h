#pragma once

#include <functional>

#include "platform/core/RunLoop.h"

namespace platform {

// SIGINT and SIGTERM as events of the main run loop instead of the end of the process. Made
// before any thread starts, so that every thread leaves the two signals to it.
class StopSignals {
 public:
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
