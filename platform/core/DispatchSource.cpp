#include "platform/core/DispatchSource.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <cmath>
#include <mutex>
#include <optional>

#include "internal/DispatchReactor.h"
#include "platform/core/Assert.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"

namespace platform {

enum class SourceKind { Read, Write, Timer };

struct DispatchSource::Private {
  SourceKind kind;
  int fd;
  std::shared_ptr<DispatchQueue> queue;
};

struct DispatchSource::State {
  explicit State(const Private& init)
      : kind(init.kind),
        fd(init.fd),
        queue(init.queue),
        onMainLoop(init.queue == DispatchQueue::main()) {}

  const SourceKind kind;
  const int fd;
  const std::shared_ptr<DispatchQueue> queue;
  const bool onMainLoop;  // otherwise the shared reactor watches for the queue

  mutable std::mutex mutex;
  std::shared_ptr<const EventHandler> eventHandler;
  CancelHandler cancelHandler;
  int suspendCount = 1;
  bool cancelled = false;
  bool timerSet = false;
  double nextFire = 0;
  double interval = 0;
  unsigned long timerGeneration = 0;  // tells a superseded timer task from the current one

  // On the main loop.
  FdWatchHandle watch;
  TaskHandle timerTask;
  // On the reactor.
  std::shared_ptr<DispatchReactor::Interest> interest;
  DispatchReactor::TimerHandle reactorTimer;
  bool eventPosted = false;  // the descriptor's next event is on its way to the queue

  void endInterest() {
    if (interest) DispatchReactor::shared().remove(interest);
    interest.reset();
  }
};

namespace {

std::shared_ptr<DispatchSource> makeSource(SourceKind kind, int fd,
                                           std::shared_ptr<DispatchQueue> queue) {
  PLATFORM_ASSERT(queue && !queue->isConcurrent(),
                  "A dispatch source needs the main queue or a serial queue as its target");
  PLATFORM_ASSERT(kind == SourceKind::Timer || fd >= 0, "A dispatch source needs a descriptor");
  return std::make_shared<DispatchSource>(DispatchSource::Private{kind, fd, std::move(queue)});
}

// Readiness reported by one wait can be stale by the time its handler runs: an earlier handler
// of the same wake-up may have read the bytes. Only a descriptor that is ready now (for reading:
// data, or end of stream) makes an event, so that 0 bytes always means end of stream.
bool stillReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  return ::poll(&entry, 1, 0) != 0;
}

// The bytes a read event reports, or none when the event is stale. Bytes waiting answer it
// without a poll; 1 stands for a descriptor that cannot tell its count.
std::optional<std::size_t> readEventData(int fd) {
  int count = 0;
  const bool counted = ioctl(fd, FIONREAD, &count) == 0;
  if (counted && count > 0) return static_cast<std::size_t>(count);
  if (!stillReady(fd, POLLIN)) return std::nullopt;
  return counted ? 0 : 1;
}

}  // namespace

DispatchSource::DispatchSource(const Private& init) : state_(std::make_unique<State>(init)) {}

DispatchSource::~DispatchSource() {
  std::lock_guard lock(state_->mutex);
  disarm();
  state_->endInterest();
}

std::shared_ptr<DispatchSource> DispatchSource::createRead(int fd,
                                                           std::shared_ptr<DispatchQueue> queue) {
  return makeSource(SourceKind::Read, fd, std::move(queue));
}

std::shared_ptr<DispatchSource> DispatchSource::createWrite(int fd,
                                                            std::shared_ptr<DispatchQueue> queue) {
  return makeSource(SourceKind::Write, fd, std::move(queue));
}

std::shared_ptr<DispatchSource> DispatchSource::createTimer(std::shared_ptr<DispatchQueue> queue) {
  return makeSource(SourceKind::Timer, -1, std::move(queue));
}

void DispatchSource::setEventHandler(EventHandler handler) {
  auto shared = handler ? std::make_shared<const EventHandler>(std::move(handler)) : nullptr;
  std::lock_guard lock(state_->mutex);
  if (!state_->cancelled) state_->eventHandler.swap(shared);
}

void DispatchSource::setCancelHandler(CancelHandler handler) {
  std::lock_guard lock(state_->mutex);
  if (!state_->cancelled) state_->cancelHandler.swap(handler);
}

void DispatchSource::setTimer(double delaySeconds, double intervalSeconds, double) {
  PLATFORM_ASSERT(state_->kind == SourceKind::Timer, "setTimer applies to timer sources only");
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled) return;
  state_->nextFire = RunLoop::now() + (delaySeconds > 0 ? delaySeconds : 0.0);
  state_->interval = intervalSeconds > 0 && std::isfinite(intervalSeconds) ? intervalSeconds : 0.0;
  state_->timerSet = true;
  if (state_->suspendCount == 0) scheduleTimer();
}

void DispatchSource::resume() {
  std::lock_guard lock(state_->mutex);
  PLATFORM_ASSERT(state_->suspendCount > 0, "Dispatch source resumed more often than suspended");
  if (--state_->suspendCount == 0 && !state_->cancelled) arm();
}

void DispatchSource::suspend() {
  std::lock_guard lock(state_->mutex);
  if (state_->suspendCount++ == 0 && !state_->cancelled) disarm();
}

void DispatchSource::cancel() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) return;
    state_->cancelled = true;
    disarm();
    // The cancel handler may close the descriptor: the reactor lets go of it first.
    state_->endInterest();
  }
  // Queued behind any event handler already posted or running on the target queue.
  state_->queue->async([self = shared_from_this()] { self->finishCancel(); });
}

bool DispatchSource::isCancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

int DispatchSource::fd() const {
  return state_->fd;
}

const std::shared_ptr<DispatchQueue>& DispatchSource::queue() const {
  return state_->queue;
}

void DispatchSource::arm() {
  if (state_->kind == SourceKind::Timer) {
    if (state_->timerSet) scheduleTimer();
    return;
  }
  if (!state_->onMainLoop) {
    if (state_->eventPosted) return;  // the delivery watches again when it is done
    if (!state_->interest) {
      const auto readiness = state_->kind == SourceKind::Read ? DispatchReactor::Readiness::kRead
                                                              : DispatchReactor::Readiness::kWrite;
      state_->interest =
          DispatchReactor::shared().watch(state_->fd, readiness, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->postFdEvent();
          });
    }
    DispatchReactor::shared().arm(state_->interest);
    return;
  }
  // A suspended source drops its watch instead of muting it: a hung-up descriptor would
  // otherwise keep waking the loop.
  const unsigned events = state_->kind == SourceKind::Read ? kFdRead : kFdWrite;
  state_->watch = RunLoop::main().watchFd(state_->fd, events, [weak = weak_from_this()](unsigned) {
    if (auto self = weak.lock()) self->deliverFdEvent();
  });
}

void DispatchSource::disarm() {
  state_->watch.cancel();
  state_->watch = FdWatchHandle();
  state_->timerTask.cancel();
  state_->timerTask = TaskHandle();
  state_->reactorTimer.cancel();
  if (state_->interest) DispatchReactor::shared().disarm(state_->interest);
}

void DispatchSource::scheduleTimer() {
  const unsigned long generation = ++state_->timerGeneration;
  const auto deliver = [weak = weak_from_this(), generation] {
    if (auto self = weak.lock()) self->deliverTimer(generation);
  };
  if (state_->onMainLoop) {
    state_->timerTask.cancel();
    state_->timerTask = RunLoop::main().postAfter(state_->nextFire - RunLoop::now(), deliver);
    return;
  }
  state_->reactorTimer.cancel();
  state_->reactorTimer = DispatchReactor::shared().schedule(
      state_->nextFire, [queue = state_->queue, deliver] { queue->async(deliver); });
}

// On the reactor's thread: the event goes to the target queue.
void DispatchSource::postFdEvent() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled) return;
    state_->eventPosted = true;
  }
  state_->queue->asyncSourceEvent([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->deliverFdEvent();
  });
}

void DispatchSource::deliverFdEvent() {
  std::shared_ptr<const EventHandler> handler;
  {
    std::lock_guard lock(state_->mutex);
    state_->eventPosted = false;
    if (state_->cancelled || state_->suspendCount > 0) return;
    handler = state_->eventHandler;
  }
  if (handler) {
    if (state_->kind != SourceKind::Read) {
      if (stillReady(state_->fd, POLLOUT)) (*handler)(1);
    } else if (const auto data = readEventData(state_->fd)) {
      (*handler)(*data);
    }
  }
  if (state_->onMainLoop) return;  // the loop's watch stays
  std::lock_guard lock(state_->mutex);
  if (!state_->cancelled && state_->suspendCount == 0) arm();
}

void DispatchSource::deliverTimer(unsigned long generation) {
  std::shared_ptr<const EventHandler> handler;
  std::size_t fires = 1;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled || state_->suspendCount > 0 || !state_->timerSet ||
        generation != state_->timerGeneration)
      return;
    const double now = RunLoop::now();
    if (now < state_->nextFire) return scheduleTimer();
    if (state_->interval > 0) {
      fires += static_cast<std::size_t>(std::floor((now - state_->nextFire) / state_->interval));
      state_->nextFire += static_cast<double>(fires) * state_->interval;
      scheduleTimer();
    } else {
      state_->timerSet = false;
      state_->timerTask = TaskHandle();
    }
    handler = state_->eventHandler;
  }
  if (handler) (*handler)(fires);
}

void DispatchSource::finishCancel() {
  CancelHandler handler;
  std::shared_ptr<const EventHandler> released;
  {
    std::lock_guard lock(state_->mutex);
    handler.swap(state_->cancelHandler);
    released.swap(state_->eventHandler);
  }
  released.reset();
  if (handler) handler();
}

}  // namespace platform
