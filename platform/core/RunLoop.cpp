#include "platform/core/RunLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <queue>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/Clock.h"

namespace platform {
namespace detail {

struct TimedTask {
  double due = 0;
  uint64_t sequence = 0;
  std::mutex mutex;
  RunLoop::Task task;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};

  // Takes the task out under the lock; whoever gets it runs or drops it outside the lock.
  RunLoop::Task take() {
    std::lock_guard lock(mutex);
    return std::move(task);
  }
};

struct FdWatch {
  int fd = -1;
  std::atomic<unsigned> events{0};
  RunLoop::FdCallback callback;
  std::atomic<bool> cancelled{false};
  std::function<void()> update;  // re-registers the fd's interest with its loop
};

}  // namespace detail

namespace {

struct LaterFirst {
  bool operator()(const std::shared_ptr<detail::TimedTask>& a,
                  const std::shared_ptr<detail::TimedTask>& b) const {
    return a->due != b->due ? a->due > b->due : a->sequence > b->sequence;
  }
};

uint32_t epollMask(unsigned events) {
  uint32_t mask = 0;
  if (events & kFdRead) mask |= EPOLLIN | EPOLLRDHUP;
  if (events & kFdWrite) mask |= EPOLLOUT;
  return mask;
}

unsigned fdEvents(uint32_t mask) {
  unsigned events = 0;
  if (mask & (EPOLLIN | EPOLLPRI)) events |= kFdRead;
  if (mask & EPOLLOUT) events |= kFdWrite;
  if (mask & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) events |= kFdHangup | kFdRead;
  return events;
}

}  // namespace

void TaskHandle::cancel() const {
  if (!task_ || task_->cancelled.exchange(true)) return;
  // Dropping the task now releases what it captured instead of at its due time.
  auto dropped = task_->take();
}

bool TaskHandle::isPending() const { return task_ && !task_->cancelled && !task_->done; }

void FdWatchHandle::setEvents(unsigned events) const {
  if (!watch_ || watch_->cancelled) return;
  watch_->events = events;
  watch_->update();
}

void FdWatchHandle::cancel() const {
  if (!watch_ || watch_->cancelled.exchange(true)) return;
  watch_->update();
}

bool FdWatchHandle::isActive() const { return watch_ && !watch_->cancelled; }

struct RunLoop::State {
  int epollFd = -1;
  int wakeFd = -1;
  int clockListener = 0;
  pid_t thread = 0;
  std::atomic<bool> stopRequested{false};

  mutable std::mutex mutex;
  std::deque<Task> posted;
  mutable std::priority_queue<std::shared_ptr<detail::TimedTask>,
                      std::vector<std::shared_ptr<detail::TimedTask>>, LaterFirst>
      timers;
  uint64_t nextSequence = 0;
  std::map<int, std::vector<std::shared_ptr<detail::FdWatch>>> watches;

  void registerFd(int fd) {  // mutex held
    auto it = watches.find(fd);
    uint32_t mask = 0;
    if (it != watches.end()) {
      std::erase_if(it->second, [](const auto& w) { return w->cancelled.load(); });
      for (const auto& w : it->second) mask |= epollMask(w->events);
      if (it->second.empty()) watches.erase(it), it = watches.end();
    }
    epoll_event ev{};
    ev.events = mask;
    ev.data.fd = fd;
    if (it == watches.end()) {
      epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    } else if (epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev) != 0 && errno == ENOENT) {
      epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
    }
  }
};

RunLoop::RunLoop() : state_(std::make_unique<State>()) {
  state_->epollFd = epoll_create1(EPOLL_CLOEXEC);
  state_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  PLATFORM_ASSERT(state_->epollFd >= 0 && state_->wakeFd >= 0, "Cannot create the run loop");
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = state_->wakeFd;
  epoll_ctl(state_->epollFd, EPOLL_CTL_ADD, state_->wakeFd, &ev);
  state_->thread = static_cast<pid_t>(syscall(SYS_gettid));
  state_->clockListener = Clock::addChangeListener([this] { wake(); });
}

RunLoop::~RunLoop() {
  Clock::removeChangeListener(state_->clockListener);
  close(state_->wakeFd);
  close(state_->epollFd);
}

RunLoop& RunLoop::main() {
  static RunLoop* loop = [] {
    auto* main = new RunLoop();  // lives for the whole process, like the main thread
    main->state_->thread = getpid();
    return main;
  }();
  return *loop;
}

RunLoop& RunLoop::current() {
  if (isMainThread()) return main();
  thread_local std::unique_ptr<RunLoop> loop(new RunLoop());
  return *loop;
}

bool RunLoop::isCurrent() const { return state_->thread == syscall(SYS_gettid); }

double RunLoop::now() { return Clock::shared()->uptime(); }

void RunLoop::wake() const {
  const uint64_t one = 1;
  [[maybe_unused]] auto n = write(state_->wakeFd, &one, sizeof one);
}

void RunLoop::post(Task task) {
  {
    std::lock_guard lock(state_->mutex);
    state_->posted.push_back(std::move(task));
  }
  wake();
}

TaskHandle RunLoop::postAfter(double delaySeconds, Task task) {
  auto timed = std::make_shared<detail::TimedTask>();
  timed->due = now() + std::max(0.0, std::isnan(delaySeconds) ? 0.0 : delaySeconds);
  timed->task = std::move(task);
  {
    std::lock_guard lock(state_->mutex);
    timed->sequence = state_->nextSequence++;
    state_->timers.push(timed);
  }
  wake();
  return TaskHandle(timed);
}

FdWatchHandle RunLoop::watchFd(int fd, unsigned events, FdCallback callback) {
  auto watch = std::make_shared<detail::FdWatch>();
  watch->fd = fd;
  watch->events = events;
  watch->callback = std::move(callback);
  watch->update = [this, fd] {
    std::lock_guard lock(state_->mutex);
    state_->registerFd(fd);
  };
  {
    std::lock_guard lock(state_->mutex);
    state_->watches[fd].push_back(watch);
    state_->registerFd(fd);
  }
  return FdWatchHandle(watch);
}

int RunLoop::pollFd() const { return state_->epollFd; }

std::optional<double> RunLoop::nextDelay() const {
  std::lock_guard lock(state_->mutex);
  if (!state_->posted.empty()) return 0.0;
  // Cancelled tasks wait in the heap until they come up; they must not shape the wait.
  while (!state_->timers.empty() && state_->timers.top()->cancelled) state_->timers.pop();
  if (state_->timers.empty()) return std::nullopt;
  return std::max(0.0, state_->timers.top()->due - now());
}

bool RunLoop::runPosted() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(state_->mutex);
    batch.swap(state_->posted);
  }
  for (auto& task : batch) task();
  return !batch.empty();
}

void RunLoop::fireTimers() {
  // Only timers due at entry run, so a timer that reschedules itself cannot starve the loop.
  const double limit = now();
  for (;;) {
    std::shared_ptr<detail::TimedTask> timed;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->timers.empty() || state_->timers.top()->due > limit) return;
      timed = state_->timers.top();
      state_->timers.pop();
    }
    if (timed->cancelled) continue;
    timed->done = true;
    if (auto task = timed->take()) task();
  }
}

void RunLoop::dispatchFdEvents(int timeoutMs) {
  epoll_event events[64];
  const int n = epoll_wait(state_->epollFd, events, 64, timeoutMs);
  for (int i = 0; i < n; ++i) {
    const int fd = events[i].data.fd;
    if (fd == state_->wakeFd) {
      uint64_t value;
      [[maybe_unused]] auto r = read(state_->wakeFd, &value, sizeof value);
      continue;
    }
    std::vector<std::shared_ptr<detail::FdWatch>> targets;
    {
      std::lock_guard lock(state_->mutex);
      auto it = state_->watches.find(fd);
      if (it != state_->watches.end()) targets = it->second;
    }
    const unsigned ready = fdEvents(events[i].events);
    for (const auto& watch : targets) {
      const unsigned wanted = watch->events | kFdHangup;
      if (!watch->cancelled && (ready & wanted)) watch->callback(ready & (wanted | kFdRead));
    }
  }
}

bool RunLoop::runReady() {
  bool ran = runPosted();
  const auto delay = nextDelay();
  if (delay && *delay <= 0) {
    fireTimers();
    ran = true;
  }
  dispatchFdEvents(0);
  return ran;
}

void RunLoop::runOnce(double maxWaitSeconds) {
  double wait = std::max(0.0, maxWaitSeconds);
  if (const auto delay = nextDelay(); delay && !Clock::shared()->isManual())
    wait = std::min(wait, *delay);
  if (nextDelay().value_or(1) <= 0) wait = 0;
  dispatchFdEvents(static_cast<int>(std::ceil(wait * 1000)));
  runPosted();
  fireTimers();
}

void RunLoop::runFor(double seconds) {
  auto clock = std::dynamic_pointer_cast<ManualClock>(Clock::shared());
  if (!clock) {
    const double end = now() + seconds;
    while (!state_->stopRequested && now() < end) runOnce(end - now());
    state_->stopRequested = false;
    return;
  }
  const double end = clock->uptime() + seconds;
  for (;;) {
    while (runReady()) {
    }
    const auto delay = nextDelay();
    if (!delay || clock->uptime() + *delay > end) break;
    clock->setUptime(clock->uptime() + *delay);
  }
  clock->setUptime(end);
  while (runReady()) {
  }
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
  using namespace std::chrono;
  const bool manual = Clock::shared()->isManual();
  const auto realEnd = steady_clock::now() + duration<double>(timeoutSeconds);
  const double clockEnd = now() + timeoutSeconds;
  while (!predicate()) {
    const double left = manual ? duration<double>(realEnd - steady_clock::now()).count()
                               : clockEnd - now();
    if (left <= 0) return predicate();
    runOnce(std::min(left, 0.25));
  }
  return true;
}

void RunLoop::run() {
  while (!state_->stopRequested) runOnce(3600);
  state_->stopRequested = false;
}

void RunLoop::stop() {
  state_->stopRequested = true;
  wake();
}

bool isMainThread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace platform
