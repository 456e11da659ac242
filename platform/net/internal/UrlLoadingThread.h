#pragma once

#include "platform/core/RunLoop.h"

namespace platform {

// The thread whose run loop carries the URL transfers of connections that report to a serial
// queue (a serial queue has no run loop of its own). Made on first use; at exit its loop is
// stopped and the thread joined, and what is posted after that is dropped.
class UrlLoadingThread {
 public:
  static UrlLoadingThread& shared();

  // Runs the task on the thread's loop; false when the thread has stopped and dropped it.
  bool post(RunLoop::Task task);
  bool isCurrent() const;

  UrlLoadingThread(const UrlLoadingThread&) = delete;
  UrlLoadingThread& operator=(const UrlLoadingThread&) = delete;

 private:
  friend struct UrlLoadingExitGuard;
  struct State;
  UrlLoadingThread();
  ~UrlLoadingThread();
  void stop();

  std::unique_ptr<State> state_;
};

}  // namespace platform
