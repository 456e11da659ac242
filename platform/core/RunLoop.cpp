#include "platform/core/RunLoop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "internal/DispatchWorkerPool.h"
#include "internal/TimedTask.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"

namespace platform {
namespace detail {

struct FdWatch {
  int fd = -1;
  std::atomic<unsigned> events{0};
  RunLoop::FdCallback callback;
  std::atomic<bool> cancelled{false};
  std::function<void()> update;  // re-registers the fd's interest with its loop
};

}  // namespace detail

namespace {

// A posted function on the schedule.
struct FunctionTask final : detail::TimedTask {
  explicit FunctionTask(RunLoop::Task task) : task(std::move(task)) {}

  void run() override {
    // Moved out first: what it captured goes when it returns, even if the handle stays.
    const auto running = std::move(task);
    if (running) running();
  }
  void release() override { auto dropped = std::move(task); }

  RunLoop::Task task;
};

double dueAfter(double delaySeconds) {
  return RunLoop::now() + std::max(0.0, std::isnan(delaySeconds) ? 0.0 : delaySeconds);
}

pid_t currentThreadId() {
  thread_local const pid_t id = static_cast<pid_t>(syscall(SYS_gettid));
  return id;
}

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

TaskHandle::~TaskHandle() {
  cancel();
}

TaskHandle& TaskHandle::operator=(TaskHandle&& other) noexcept {
  if (this != &other) {
    cancel();
    task_ = std::move(other.task_);
  }
  return *this;
}

bool TaskHandle::isPending() const {
  return task_ && task_->stage == detail::TimedTask::kPending;
}

FdWatchHandle::~FdWatchHandle() {
  cancel();
}

FdWatchHandle& FdWatchHandle::operator=(FdWatchHandle&& other) noexcept {
  if (this != &other) {
    cancel();
    watch_ = std::move(other.watch_);
  }
  return *this;
}

void FdWatchHandle::setEvents(unsigned events) const {
  if (!watch_ || watch_->cancelled) return;
  watch_->events = events;
  watch_->update();
}

void FdWatchHandle::cancel() {
  const auto watch = std::move(watch_);
  if (!watch || watch->cancelled.exchange(true)) return;
  watch->update();
}

bool FdWatchHandle::isActive() const {
  return watch_ && !watch_->cancelled;
}

struct RunLoop::State {
  // The schedule keeps due time and order next to the task so that heap moves compare without
  // following pointers.
  struct ScheduledTask {
    double due;
    uint64_t sequence;
    std::shared_ptr<detail::TimedTask> task;
  };

  struct LaterFirst {
    bool operator()(const ScheduledTask& a, const ScheduledTask& b) const {
      return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
  };

  int epollFd = -1;
  int wakeFd = -1;
  int clockListener = 0;
  pid_t thread = 0;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> wakePending{false};  // the wake-up descriptor may be readable

  ~State() {
    close(wakeFd);
    close(epollFd);
  }

  void wake() {
    wakePending = true;
    const uint64_t one = 1;
    [[maybe_unused]] auto n = write(wakeFd, &one, sizeof one);
  }

  static constexpr double kNever = std::numeric_limits<double>::infinity();

  mutable std::mutex mutex;
  std::vector<Task> posted;
  std::vector<Task> spare;            // a drained batch's storage, handed to the next pass
  std::vector<ScheduledTask> timers;  // a heap, LaterFirst
  // About how many heap entries are cancelled, and how many there are: a cancel reads them
  // without the mutex.
  std::atomic<size_t> cancelledTimers{0};
  std::atomic<size_t> timerCount{0};
  uint64_t nextSequence = 0;
  // What a pass looks at first, kept beside the mutex so that a pass with nothing to do takes
  // no lock: whether tasks are posted, the top timer's due time (cancelled or not) and whether
  // fds are watched. Other threads that change them wake the loop, so a stale look only
  // delays the work to the next pass.
  std::atomic<bool> hasPosted{false};
  std::atomic<double> earliestDue{kNever};
  std::atomic<bool> hasWatches{false};

  void timersChanged() {
    timerCount.store(timers.size(), std::memory_order_relaxed);
    earliestDue.store(timers.empty() ? kNever : timers.front().due, std::memory_order_release);
  }

  // The earliest pending due time (mutex held). Cancelled entries on top go first: they must
  // not shape the wait.
  std::optional<double> nextDue() {
    while (!timers.empty() && timers.front().task->stage != detail::TimedTask::kPending) {
      popTimer();
      // Only the mutex holder lowers the count, so it cannot drop below zero here.
      if (cancelledTimers.load(std::memory_order_relaxed) > 0)
        cancelledTimers.fetch_sub(1, std::memory_order_relaxed);
    }
    if (timers.empty()) return std::nullopt;
    return timers.front().due;
  }

  // The queue's storage goes round between the queue and the batch, so a pass allocates nothing.
  void keepSpare(std::vector<Task>& drained) {
    if (drained.capacity() > spare.capacity()) drained.swap(spare);
  }

  std::shared_ptr<detail::TimedTask> popTimer() {
    std::pop_heap(timers.begin(), timers.end(), LaterFirst{});
    auto task = std::move(timers.back().task);
    timers.pop_back();
    timersChanged();
    return task;
  }

  // Cancelled entries would otherwise stay until due: once they are most of the heap, sweep
  // them out, so many long timers set and cancelled do not pile up.
  void noteCancelled() {
    // A load and a store, not an atomic add (a locked instruction on every cancel): the count
    // only times the sweep, and an increment lost to a race only delays it.
    const size_t cancelled = cancelledTimers.load(std::memory_order_relaxed) + 1;
    cancelledTimers.store(cancelled, std::memory_order_relaxed);
    if (cancelled < 64 || cancelled * 2 < timerCount.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(mutex);
    std::erase_if(timers, [](const ScheduledTask& entry) {
      return entry.task->stage != detail::TimedTask::kPending;
    });
    std::make_heap(timers.begin(), timers.end(), LaterFirst{});
    if (timers.size() < timers.capacity() / 4) timers.shrink_to_fit();
    timersChanged();
    cancelledTimers.store(0, std::memory_order_relaxed);
  }
  struct FdEntry {
    std::vector<std::shared_ptr<detail::FdWatch>> watches;
    uint32_t mask = 0;  // the interest epoll holds for the fd
  };
  std::map<int, FdEntry> watches;

  // Brings epoll's interest in the fd in line with its watches (mutex held). A new watch always
  // tells epoll: the fd may be a new file under a number that a closed one left behind, which
  // closing took out of epoll. Other changes skip the call when the interest stays the same.
  void registerFd(int fd, bool newWatch = false) {
    const auto it = watches.find(fd);
    if (it == watches.end()) return;
    auto& entry = it->second;
    std::erase_if(entry.watches, [](const auto& w) { return w->cancelled.load(); });
    if (entry.watches.empty()) {
      watches.erase(it);
      hasWatches = !watches.empty();
      epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
      return;
    }
    uint32_t mask = 0;
    for (const auto& w : entry.watches) mask |= epollMask(w->events);
    epoll_event ev{};
    ev.events = mask;
    ev.data.fd = fd;
    if (newWatch && entry.watches.size() == 1) {
      if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0 && errno == EEXIST)
        epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev);
    } else if (newWatch || mask != entry.mask) {
      if (epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev) != 0 && errno == ENOENT)
        epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
    }
    entry.mask = mask;
  }

  // Waits up to the time for ready descriptors and calls their watches (mutex not held);
  // answers whether a callback ran.
  bool dispatchFdEvents(int timeoutMs) {
    epoll_event events[64];
    const int n = epoll_wait(epollFd, events, 64, timeoutMs);
    bool called = false;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wakeFd) {
        uint64_t value;
        wakePending = false;
        [[maybe_unused]] auto r = read(wakeFd, &value, sizeof value);
        continue;
      }
      std::vector<std::shared_ptr<detail::FdWatch>> targets;
      {
        std::lock_guard lock(mutex);
        auto it = watches.find(fd);
        if (it != watches.end()) targets = it->second.watches;
      }
      const unsigned ready = fdEvents(events[i].events);
      for (const auto& watch : targets) {
        const unsigned wanted = watch->events | kFdHangup;
        if (watch->cancelled || !(ready & wanted)) continue;
        watch->callback(ready & (wanted | kFdRead));
        called = true;
      }
    }
    return called;
  }
};

void TaskHandle::cancel() {
  const auto task = std::move(task_);
  if (!task || !task->claim(detail::TimedTask::kCancelled)) return;
  // What it captured goes now instead of at its due time.
  task->release();
  task->loop->noteCancelled();
}

RunLoop::RunLoop() : state_(std::make_shared<State>()) {
  state_->epollFd = epoll_create1(EPOLL_CLOEXEC);
  state_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  PLATFORM_ASSERT(state_->epollFd >= 0 && state_->wakeFd >= 0, "Cannot create the run loop");
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = state_->wakeFd;
  epoll_ctl(state_->epollFd, EPOLL_CTL_ADD, state_->wakeFd, &ev);
  state_->thread = static_cast<pid_t>(syscall(SYS_gettid));
  // A clock change may be announced while this loop goes away on its thread; the listener then
  // finds the state gone, or keeps it (and its descriptors) for the duration of the call.
  state_->clockListener = Clock::addChangeListener([weak = std::weak_ptr<State>(state_)] {
    if (auto state = weak.lock()) state->wake();
  });
}

RunLoop::~RunLoop() {
  Clock::removeChangeListener(state_->clockListener);
  // Scheduled tasks hold the state: let go of them, outside the lock, as they may hold handles.
  std::vector<State::ScheduledTask> timers;
  {
    std::lock_guard lock(state_->mutex);
    timers.swap(state_->timers);
    state_->timersChanged();
  }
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
  // Nothing would ever run such a loop: the thread belongs to whichever queue has work.
  PLATFORM_ASSERT(!DispatchWorkerPool::isWorkerThread(),
                  "A dispatch queue has no run loop: use the queue's after() or a dispatch "
                  "source, or the main run loop");
  thread_local std::unique_ptr<RunLoop> loop(new RunLoop());
  return *loop;
}

bool RunLoop::isCurrent() const {
  return state_->thread == currentThreadId();
}

double RunLoop::now() {
  return Clock::current().uptime();
}

void RunLoop::wake() const {
  state_->wake();
}

void RunLoop::post(Task task) {
  bool wasEmpty = false;
  {
    std::lock_guard lock(state_->mutex);
    wasEmpty = state_->posted.empty();
    state_->posted.push_back(std::move(task));
    state_->hasPosted.store(true, std::memory_order_release);
  }
  // The loop looks at its queue before it blocks, so only the first task it has not seen yet
  // needs the wake-up system call, and none when the loop posts to itself.
  if (wasEmpty && !isCurrent()) wake();
}

void RunLoop::scheduleAt(double uptime, const std::shared_ptr<detail::TimedTask>& task) {
  task->loop = state_;
  bool earliest = false;
  {
    std::lock_guard lock(state_->mutex);
    auto& timers = state_->timers;
    timers.push_back(State::ScheduledTask{uptime, state_->nextSequence++, task});
    std::push_heap(timers.begin(), timers.end(), State::LaterFirst{});
    earliest = timers.front().task == task;
    state_->timersChanged();
  }
  // A later timer does not shorten the wait the loop is in; the loop's own thread is not waiting.
  if (earliest && !isCurrent()) wake();
}

TaskHandle RunLoop::postAfter(double delaySeconds, Task task) {
  return postAt(dueAfter(delaySeconds), std::make_shared<FunctionTask>(std::move(task)));
}

void RunLoop::postAfterDetached(double delaySeconds, Task task) {
  scheduleAt(dueAfter(delaySeconds), std::make_shared<FunctionTask>(std::move(task)));
}

TaskHandle RunLoop::postAt(double uptime, std::shared_ptr<detail::TimedTask> task) {
  scheduleAt(uptime, task);
  return TaskHandle(std::move(task));
}

FdWatchHandle RunLoop::watchFd(int fd, unsigned events, FdCallback callback) {
  auto watch = std::make_shared<detail::FdWatch>();
  watch->fd = fd;
  watch->events = events;
  watch->callback = std::move(callback);
  // The handle may outlive the loop (a thread's loop goes when its thread ends).
  watch->update = [weak = std::weak_ptr<State>(state_), fd] {
    if (const auto state = weak.lock()) {
      std::lock_guard lock(state->mutex);
      state->registerFd(fd);
    }
  };
  {
    std::lock_guard lock(state_->mutex);
    state_->watches[fd].watches.push_back(watch);
    state_->hasWatches = true;
    state_->registerFd(fd, true);
  }
  return FdWatchHandle(watch);
}

int RunLoop::pollFd() const {
  return state_->epollFd;
}

std::optional<double> RunLoop::nextDelay() const {
  std::optional<double> due;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->posted.empty()) return 0.0;
    due = state_->nextDue();
  }
  if (!due) return std::nullopt;
  return std::max(0.0, *due - now());
}

bool RunLoop::runPosted() {
  if (!state_->hasPosted.load(std::memory_order_acquire)) return false;
  std::vector<Task> batch;
  {
    std::lock_guard lock(state_->mutex);
    batch.swap(state_->posted);
    state_->posted.swap(state_->spare);
    state_->hasPosted.store(false, std::memory_order_relaxed);
  }
  for (auto& task : batch) task();
  batch.clear();
  std::lock_guard lock(state_->mutex);
  state_->keepSpare(batch);
  return true;
}

bool RunLoop::fireTimers(double limit) {
  if (state_->earliestDue.load(std::memory_order_acquire) > limit) return false;
  // Only timers due and scheduled by entry run, so a timer that reschedules itself cannot
  // starve the loop.
  uint64_t sequenceLimit = 0;
  bool ran = false;
  bool more = true;
  for (bool first = true; more; first = false) {
    std::shared_ptr<detail::TimedTask> timed;
    {
      std::lock_guard lock(state_->mutex);
      if (first) sequenceLimit = state_->nextSequence;
      const auto isDue = [&] {
        const auto& timers = state_->timers;
        return !timers.empty() && timers.front().due <= limit &&
               timers.front().sequence < sequenceLimit;
      };
      if (!isDue()) return ran;
      timed = state_->popTimer();
      more = isDue();
    }
    if (!timed->claim(detail::TimedTask::kStarted)) continue;  // cancelled, maybe just now
    timed->run();
    ran = true;
  }
  return ran;
}

void RunLoop::dispatchFdEvents(int timeoutMs) {
  state_->dispatchFdEvents(timeoutMs);
}

bool RunLoop::runReady() {
  bool ran = runPosted();
  if (state_->earliestDue.load(std::memory_order_acquire) != State::kNever && fireTimers(now()))
    ran = true;
  // Tasks posted meanwhile make this pass count as work, so that a caller draining the loop
  // comes back for them.
  if (state_->hasPosted.load(std::memory_order_acquire)) ran = true;
  // Without watches a poll would only consume the wake-up, which a plain read does cheaper. A
  // descriptor's callback is work like any other: what it changed may need a frame.
  if (state_->hasWatches.load(std::memory_order_acquire)) {
    if (state_->dispatchFdEvents(0)) ran = true;
  } else if (state_->wakePending.exchange(false)) {
    uint64_t value;
    [[maybe_unused]] auto r = read(state_->wakeFd, &value, sizeof value);
  }
  return ran;
}

void RunLoop::runOnce(double maxWaitSeconds) {
  double wait = std::max(0.0, maxWaitSeconds);
  const auto delay = nextDelay();
  if (delay && !Clock::current().isManual()) wait = std::min(wait, *delay);
  if (delay.value_or(1) <= 0) wait = 0;
  dispatchFdEvents(static_cast<int>(std::ceil(wait * 1000)));
  runPosted();
  fireTimers(now());
}

void RunLoop::runFor(double seconds) {
  auto clock = std::dynamic_pointer_cast<ManualClock>(Clock::shared());
  if (!clock) {
    const double end = now() + seconds;
    runReady();
    while (!state_->stopRequested && now() < end) runOnce(end - now());
    state_->stopRequested = false;
    return;
  }
  const double end = clock->uptime() + seconds;
  for (;;) {
    while (runReady()) {
    }
    // Step to the exact due time, so a timer due at the very end of the window fires. A
    // callback may have moved the clock itself: never move it back.
    const auto due = nextDueUptime();
    if (!due || *due > end) break;
    if (*due > clock->uptime()) clock->setUptime(*due);
  }
  if (end > clock->uptime()) clock->setUptime(end);
  while (runReady()) {
  }
}

std::optional<double> RunLoop::nextDueUptime() const {
  std::lock_guard lock(state_->mutex);
  return state_->nextDue();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double timeoutSeconds,
                       double sliceSeconds) {
  using namespace std::chrono;
  const bool manual = Clock::current().isManual();
  const auto realEnd = steady_clock::now() + duration<double>(timeoutSeconds);
  const double clockEnd = now() + timeoutSeconds;
  while (!predicate()) {
    const double left =
        manual ? duration<double>(realEnd - steady_clock::now()).count() : clockEnd - now();
    if (left <= 0) return predicate();
    runOnce(std::min(left, sliceSeconds));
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

bool isMainThread() {
  // Asked in every public method of main-thread classes: answered once per thread.
  thread_local const bool isMain = currentThreadId() == getpid();
  return isMain;
}

}  // namespace platform
