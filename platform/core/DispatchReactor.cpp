#include "internal/DispatchReactor.h"

#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <queue>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/ThreadStart.h"

namespace platform {

struct DispatchReactor::Timer {
  enum Stage { kPending, kStarted, kCancelled };
  std::atomic<int> stage{kPending};
  Callback callback;

  // Whoever moves the timer off pending (the thread starting it, or cancel) owns it from then on.
  bool claim(Stage next) {
    int expected = kPending;
    return stage.compare_exchange_strong(expected, next);
  }
};

struct DispatchReactor::Interest {
  int fd;
  uint32_t mask;
  Callback callback;  // not changed after creation: the thread calls it without the lock
  bool armed = false;
  bool removed = false;
};

namespace {

constexpr int kMaxEvents = 64;
constexpr int kMaxReactorThreads = 4;
constexpr double kLongestWait = 3600;
constexpr size_t kCompactAfterCancelled = 256;

}  // namespace

struct DispatchReactor::State {
  struct ScheduledTimer {
    double due;
    uint64_t sequence;
    std::shared_ptr<DispatchReactor::Timer> timer;
  };

  struct LaterFirst {
    bool operator()(const ScheduledTimer& a, const ScheduledTimer& b) const {
      return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
  };

  using TimerHeap = std::priority_queue<ScheduledTimer, std::vector<ScheduledTimer>, LaterFirst>;

  int epollFd = -1;
  int wakeFd = -1;
  std::vector<std::thread> threads;
  std::atomic<size_t> cancelledTimers{0};

  std::mutex mutex;
  bool stopped = false;
  TimerHeap timers;
  uint64_t nextSequence = 0;
  // Every interest in one descriptor shares its one epoll entry.
  struct Descriptor {
    std::vector<std::shared_ptr<Interest>> interests;
    bool added = false;
  };
  std::map<int, Descriptor> descriptors;

  void wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] auto n = write(wakeFd, &one, sizeof one);
  }

  void takeWake() const {
    uint64_t value;
    [[maybe_unused]] auto n = read(wakeFd, &value, sizeof value);
  }

  // One thread per core this process may use (up to a few), all waiting on the one epoll: a
  // one-shot entry reports to one of them, so a queue that runs its events on the reactor's
  // thread (see DispatchQueue::SourceEvents) leaves the others waiting.
  void startThreads() {  // mutex held
    if (!threads.empty() || stopped) return;
    cpu_set_t cpus;
    const int count = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    for (int i = 0; i < std::clamp(count, 1, kMaxReactorThreads); ++i) {
      threads.push_back(startThread("dispatch.io", [this] { run(); }));
    }
  }

  // The one-shot entry is re-enabled for the interests still armed; with none armed it stays
  // as it is, and fires at most once more.
  void update(int fd) {  // mutex held
    const auto it = descriptors.find(fd);
    if (it == descriptors.end()) return;
    uint32_t mask = 0;
    for (const auto& interest : it->second.interests)
      if (interest->armed) mask |= interest->mask;
    if (mask == 0) return;
    epoll_event event{};
    event.events = mask | EPOLLONESHOT;
    event.data.fd = fd;
    auto& descriptor = it->second;
    // A descriptor number can come back closed and reopened: its entry is then gone.
    if (descriptor.added && epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &event) == 0) return;
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) == 0 ||
        (errno == EEXIST && epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &event) == 0))
      descriptor.added = true;
  }

  // The callbacks of the timers that are due, claimed; and how long to wait for the next one.
  std::vector<std::shared_ptr<Timer>> takeDueTimers(int* waitMs) {  // mutex held
    if (cancelledTimers > kCompactAfterCancelled && cancelledTimers * 2 > timers.size())
      compactTimers();
    const Clock& clock = Clock::current();
    const double now = clock.uptime();
    std::vector<std::shared_ptr<Timer>> due;
    *waitMs = -1;
    while (!timers.empty()) {
      const ScheduledTimer& next = timers.top();
      if (next.timer->stage != Timer::kPending) {  // cancelled
        timers.pop();
        if (cancelledTimers > 0) --cancelledTimers;
        continue;
      }
      if (next.due > now) {
        // A manual clock moves only by a change, which wakes this thread.
        if (!clock.isManual())
          *waitMs = static_cast<int>(std::ceil(std::min(next.due - now, kLongestWait) * 1000));
        break;
      }
      if (next.timer->claim(Timer::kStarted)) due.push_back(next.timer);
      timers.pop();
    }
    return due;
  }

  void compactTimers() {  // mutex held
    std::vector<ScheduledTimer> kept;
    while (!timers.empty()) {
      if (timers.top().timer->stage == Timer::kPending) kept.push_back(timers.top());
      timers.pop();
    }
    timers = TimerHeap(LaterFirst(), std::move(kept));
    cancelledTimers = 0;
  }

  std::vector<std::shared_ptr<Interest>> takeReady(const epoll_event* events, int count) {
    std::vector<std::shared_ptr<Interest>> ready;
    std::lock_guard lock(mutex);
    for (int i = 0; i < count; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wakeFd) {
        // Once stopped the wake stays readable, so that every thread sees it.
        if (!stopped) takeWake();
        continue;
      }
      const auto it = descriptors.find(fd);
      if (it == descriptors.end()) continue;
      const bool hangup = events[i].events & (EPOLLHUP | EPOLLERR);
      for (const auto& interest : it->second.interests) {
        if (!interest->armed || !(hangup || (events[i].events & interest->mask))) continue;
        interest->armed = false;
        ready.push_back(interest);
      }
      update(fd);
    }
    return ready;
  }

  void run() {
    epoll_event events[kMaxEvents];
    for (;;) {
      int waitMs = -1;
      std::vector<std::shared_ptr<Timer>> due;
      {
        std::lock_guard lock(mutex);
        if (stopped) return;
        due = takeDueTimers(&waitMs);
      }
      if (!due.empty()) {
        for (const auto& timer : due) std::exchange(timer->callback, nullptr)();
        continue;  // the callbacks took time: look at the clock again
      }
      const int count = epoll_wait(epollFd, events, kMaxEvents, waitMs);
      if (count <= 0) continue;
      for (const auto& interest : takeReady(events, count)) interest->callback();
    }
  }
};

void DispatchReactor::TimerHandle::cancel() const {
  if (!timer_ || !timer_->claim(Timer::kCancelled)) return;
  // The heap keeps the entry until it comes up or is compacted; what it captured goes now.
  auto dropped = std::exchange(timer_->callback, nullptr);
  ++DispatchReactor::shared().state_->cancelledTimers;
}

DispatchReactor::DispatchReactor() : state_(std::make_unique<State>()) {
  state_->epollFd = epoll_create1(EPOLL_CLOEXEC);
  state_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  PLATFORM_ASSERT(state_->epollFd >= 0 && state_->wakeFd >= 0, "Cannot create the reactor");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = state_->wakeFd;
  epoll_ctl(state_->epollFd, EPOLL_CTL_ADD, state_->wakeFd, &event);
  // The state is never destroyed, so the listener may outlive nothing it uses.
  Clock::addChangeListener([state = state_.get()] { state->wake(); });
}

DispatchReactor::~DispatchReactor() = default;

DispatchReactor& DispatchReactor::shared() {
  // Never destroyed: queues and sources released during exit may still call here.
  static DispatchReactor* reactor = [] {
    auto* made = new DispatchReactor();
    std::atexit([] { shared().stop(); });
    return made;
  }();
  return *reactor;
}

DispatchReactor::TimerHandle DispatchReactor::schedule(double uptime, Callback callback) {
  auto timer = std::make_shared<Timer>();
  timer->callback = std::move(callback);
  std::unique_lock lock(state_->mutex);
  if (state_->stopped) {
    lock.unlock();
    timer->claim(Timer::kCancelled);
    return TimerHandle();
  }
  state_->startThreads();
  state_->timers.push(
      State::ScheduledTimer{std::isnan(uptime) ? 0 : uptime, state_->nextSequence++, timer});
  const bool earliest = state_->timers.top().timer == timer;
  lock.unlock();
  // A later timer does not shorten the wait the thread is in.
  if (earliest) state_->wake();
  return TimerHandle(timer);
}

std::shared_ptr<DispatchReactor::Interest> DispatchReactor::watch(int fd, Readiness readiness,
                                                                  Callback callback) {
  auto interest = std::make_shared<Interest>();
  interest->fd = fd;
  interest->mask = readiness == Readiness::kRead ? EPOLLIN | EPOLLRDHUP : EPOLLOUT;
  interest->callback = std::move(callback);
  std::lock_guard lock(state_->mutex);
  if (state_->stopped) {
    interest->removed = true;
    return interest;
  }
  state_->startThreads();
  state_->descriptors[fd].interests.push_back(interest);
  return interest;
}

void DispatchReactor::arm(const std::shared_ptr<Interest>& interest) {
  std::lock_guard lock(state_->mutex);
  if (interest->removed || interest->armed) return;
  interest->armed = true;
  state_->update(interest->fd);
}

void DispatchReactor::disarm(const std::shared_ptr<Interest>& interest) {
  std::lock_guard lock(state_->mutex);
  interest->armed = false;
}

void DispatchReactor::remove(const std::shared_ptr<Interest>& interest) {
  std::lock_guard lock(state_->mutex);
  if (interest->removed) return;
  interest->removed = true;
  interest->armed = false;
  const auto it = state_->descriptors.find(interest->fd);
  if (it == state_->descriptors.end()) return;
  std::erase(it->second.interests, interest);
  if (!it->second.interests.empty()) return;
  if (it->second.added) epoll_ctl(state_->epollFd, EPOLL_CTL_DEL, interest->fd, nullptr);
  state_->descriptors.erase(it);
}

void DispatchReactor::stop() {
  State::TimerHeap timers;
  std::map<int, State::Descriptor> descriptors;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
  }
  state_->wake();
  for (auto& thread : state_->threads)
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  {
    std::lock_guard lock(state_->mutex);
    timers.swap(state_->timers);
    descriptors.swap(state_->descriptors);
    for (auto& [fd, descriptor] : descriptors)
      for (const auto& interest : descriptor.interests) interest->removed = true;
  }
  // Released outside the lock: what they hold may call back in, and finds the reactor stopped.
}

}  // namespace platform
