/*
 * Turns SIGINT and SIGTERM into readable events on a signalfd, which gets them only while both
 * stay blocked, so blocking comes before the descriptor is opened and the watch comes last.
 */
#include "platform/system/StopSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

sigset_t stopSignalSet() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void StopSignals::blockAtLoad(int, char**, char**) {
  const sigset_t signals = stopSignalSet();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

StopSignals::StopSignals() {
  const sigset_t signals = stopSignalSet();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  fd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals() {
  if (fd_ >= 0) close(fd_);
}

FdWatchHandle StopSignals::watch(std::function<void()> onStop) const {
  if (fd_ < 0) return {};
  // The callback keeps just the descriptor's number, so the handle must not outlive this object,
  // whose destructor closes it.
  return RunLoop::main().watchFd(fd_, kFdRead, [fd = fd_, onStop = std::move(onStop)](unsigned) {
    signalfd_siginfo info;
    // Non-blocking reads empty the queue, so both signals pending together give one onStop call.
    while (read(fd, &info, sizeof info) > 0) {
    }
    onStop();
  });
}

}  // namespace platform
