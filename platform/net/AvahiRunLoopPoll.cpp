/*
 * Lets Avahi's client library wait for descriptors and deadlines on a RunLoop, by filling in the
 * table of functions that Avahi calls. Avahi gets raw pointers to watches and time-outs, while the
 * State behind the table owns them in maps keyed by those same pointers. An entry's run loop
 * handle is replaced when Avahi changes its events or deadline. Freeing an entry cancels its
 * handle at once but leaves the memory to a later task, since the entry's own callback may be
 * running.
 */
#include "internal/AvahiRunLoopPoll.h"

#include <avahi-common/watch.h>
#include <sys/time.h>

#include <algorithm>
#include <map>

#include "platform/core/RunLoop.h"

// Avahi declares these opaque; the poll implementation defines them.
struct AvahiWatch {
  platform::AvahiRunLoopPoll::State* owner;
  int fd;
  AvahiWatchCallback callback;
  void* userdata;
  platform::FdWatchHandle handle;
  // What the last wake-up reported, kept because Avahi asks for it through watch_get_events; zero
  // until the first one.
  AvahiWatchEvent lastEvents = static_cast<AvahiWatchEvent>(0);
};

struct AvahiTimeout {
  platform::AvahiRunLoopPoll::State* owner;
  AvahiTimeoutCallback callback;
  void* userdata;
  platform::TaskHandle handle;
};

namespace platform {

struct AvahiRunLoopPoll::State {
  RunLoop& loop;
  AvahiPoll api{};
  std::map<AvahiWatch*, std::unique_ptr<AvahiWatch>> watches;
  std::map<AvahiTimeout*, std::unique_ptr<AvahiTimeout>> timeouts;

  explicit State(RunLoop& runLoop) : loop(runLoop) {}
  static State& of(const AvahiPoll* api) { return *static_cast<State*>(api->userdata); }
};

namespace {

// Only reading and writing can be asked for; a request for hang-up or error alone gives 0, which
// watchFd takes as nothing to watch.
unsigned toFdEvents(AvahiWatchEvent events) {
  unsigned result = 0;
  if (events & AVAHI_WATCH_IN) result |= kFdRead;
  if (events & AVAHI_WATCH_OUT) result |= kFdWrite;
  return result;
}

AvahiWatchEvent toAvahiEvents(unsigned events) {
  int result = 0;
  if (events & kFdRead) result |= AVAHI_WATCH_IN;
  if (events & kFdWrite) result |= AVAHI_WATCH_OUT;
  if (events & kFdHangup) result |= AVAHI_WATCH_HUP;
  return static_cast<AvahiWatchEvent>(result);
}

void watchFd(AvahiWatch* watch, AvahiWatchEvent events) {
  // Cancelled before the new watch is made, so that one entry has one registration at most; a mask
  // of 0 then leaves the descriptor unwatched.
  watch->handle.cancel();
  if (toFdEvents(events) == 0) return;
  watch->handle =
      watch->owner->loop.watchFd(watch->fd, toFdEvents(events), [watch](unsigned ready) {
        watch->lastEvents = toAvahiEvents(ready);
        // Avahi may free the watch inside the callback: nothing touches it afterwards.
        watch->callback(watch, watch->fd, watch->lastEvents, watch->userdata);
      });
}

AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent events,
                     AvahiWatchCallback callback, void* userdata) {
  auto& state = AvahiRunLoopPoll::State::of(api);
  auto watch = std::make_unique<AvahiWatch>(AvahiWatch{&state, fd, callback, userdata, {}});
  // Taken before the map becomes the owner; Avahi knows the watch by this address, which does not
  // change with the move.
  auto* raw = watch.get();
  state.watches.emplace(raw, std::move(watch));
  watchFd(raw, events);
  return raw;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events) {
  watchFd(watch, events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch) {
  return watch->lastEvents;
}

void watchFree(AvahiWatch* watch) {
  watch->handle.cancel();
  // The callback of a cancelled watch may still be on the stack; release its memory later.
  auto& state = *watch->owner;
  auto node = state.watches.extract(watch);
  // The task does nothing itself: the entry is released when the task is destroyed. The shared_ptr
  // keeps the lambda copyable, which a unique_ptr would not.
  state.loop.post([owned = std::shared_ptr<AvahiWatch>(std::move(node.mapped()))] {});
}

// Avahi gives deadlines as wall-clock time; this is the delay from now, 0 if already past. With
// now at 10.9 s and the deadline at 12.1 s it is 2 + (-0.8) = 1.2 s.
double secondsUntil(const struct timeval* when) {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  const double delta = static_cast<double>(when->tv_sec - now.tv_sec) +
                       static_cast<double>(when->tv_usec - now.tv_usec) / 1e6;
  return std::max(0.0, delta);
}

void armTimeout(AvahiTimeout* timeout, const struct timeval* when) {
  timeout->handle.cancel();
  // A null time disarms the time-out but leaves it registered, so that a later update can arm it
  // again.
  if (!when) return;
  timeout->handle = timeout->owner->loop.postAfter(
      secondsUntil(when), [timeout] { timeout->callback(timeout, timeout->userdata); });
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* when,
                         AvahiTimeoutCallback callback, void* userdata) {
  auto& state = AvahiRunLoopPoll::State::of(api);
  auto timeout = std::make_unique<AvahiTimeout>(AvahiTimeout{&state, callback, userdata, {}});
  auto* raw = timeout.get();
  state.timeouts.emplace(raw, std::move(timeout));
  armTimeout(raw, when);
  return raw;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* when) {
  armTimeout(timeout, when);
}

void timeoutFree(AvahiTimeout* timeout) {
  timeout->handle.cancel();
  auto& state = *timeout->owner;
  auto node = state.timeouts.extract(timeout);
  state.loop.post([owned = std::shared_ptr<AvahiTimeout>(std::move(node.mapped()))] {});
}

}  // namespace

AvahiRunLoopPoll::AvahiRunLoopPoll(RunLoop& loop) : state_(std::make_unique<State>(loop)) {
  auto& api = state_->api;
  // The State is on the heap, so this pointer and the table's own address hold for as long as the
  // poll exists.
  api.userdata = state_.get();
  api.watch_new = watchNew;
  api.watch_update = watchUpdate;
  api.watch_get_events = watchGetEvents;
  api.watch_free = watchFree;
  api.timeout_new = timeoutNew;
  api.timeout_update = timeoutUpdate;
  api.timeout_free = timeoutFree;
}

// The watches and time-outs still registered go with the state; their handles cancel them.
AvahiRunLoopPoll::~AvahiRunLoopPoll() = default;

const AvahiPoll* AvahiRunLoopPoll::poll() const {
  return &state_->api;
}

}  // namespace platform
