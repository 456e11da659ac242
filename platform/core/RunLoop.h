#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

namespace detail {
struct TimedTask;
struct FdWatch;
}  // namespace detail

// Owns a delayed task: destroying the handle, or assigning another task to it, cancels the
// task. Move-only; an empty handle owns nothing.
class [[nodiscard]] TaskHandle {
 public:
  TaskHandle() = default;
  ~TaskHandle();
  TaskHandle(TaskHandle&& other) noexcept = default;
  TaskHandle& operator=(TaskHandle&& other) noexcept;
  TaskHandle(const TaskHandle&) = delete;
  TaskHandle& operator=(const TaskHandle&) = delete;

  // After cancel() returns the task will not start (it may be running right now on its loop).
  // What the task captured is released at once.
  void cancel();
  bool isPending() const;

 private:
  friend class RunLoop;
  explicit TaskHandle(std::shared_ptr<detail::TimedTask> task) : task_(std::move(task)) {}

  std::shared_ptr<detail::TimedTask> task_;
};

// Readiness bits of a file-descriptor watch.
enum FdEvents : unsigned { kFdRead = 1u, kFdWrite = 2u, kFdHangup = 4u };

// Owns a file-descriptor watch: destroying the handle, or assigning another watch to it,
// removes the watch. Move-only; an empty handle owns nothing.
class [[nodiscard]] FdWatchHandle {
 public:
  FdWatchHandle() = default;
  ~FdWatchHandle();
  FdWatchHandle(FdWatchHandle&& other) noexcept = default;
  FdWatchHandle& operator=(FdWatchHandle&& other) noexcept;
  FdWatchHandle(const FdWatchHandle&) = delete;
  FdWatchHandle& operator=(const FdWatchHandle&) = delete;

  void setEvents(unsigned events) const;
  // Cancelled on the loop's own thread, the callback is not called again; from another thread
  // a call that is just starting may still run, so callbacks reach their objects weakly.
  void cancel();
  bool isActive() const;

 private:
  friend class RunLoop;
  explicit FdWatchHandle(std::shared_ptr<detail::FdWatch> watch) : watch_(std::move(watch)) {}

  std::shared_ptr<detail::FdWatch> watch_;
};

// A thread's event loop: posted tasks, timers on the shared Clock and fd readiness, built on
// epoll and an eventfd. Every method may be called from any thread; callbacks run on the loop's
// own thread with no lock held, so they may post, schedule, cancel or run the loop again.
//
// To embed the loop in another event loop, poll pollFd() for readability, wake up at
// nextDelay() at the latest (ask it again before every wait: work that the loop's own thread
// posts shows there as 0, not on the fd), and call runReady().
class Timer;

class RunLoop {
 public:
  using Task = std::function<void()>;
  using FdCallback = std::function<void(unsigned events)>;

  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The loop of the process's main thread.
  static RunLoop& main();
  // The calling thread's loop, made on first use.
  static RunLoop& current();

  bool isCurrent() const;

  void post(Task task);
  // Runs the task after the delay unless the returned handle is dropped first.
  TaskHandle postAfter(double delaySeconds, Task task);
  // Runs the task after the delay; nothing can withdraw it. For fire-and-forget work only.
  void postAfterDetached(double delaySeconds, Task task);
  // Calls back while the fd is ready, until the returned handle is dropped.
  FdWatchHandle watchFd(int fd, unsigned events, FdCallback callback);

  // Uptime of the shared clock, the scale that postAfter() measures on.
  static double now();

  int pollFd() const;
  // Seconds until the next timer is due (0 when work is ready); empty when nothing is scheduled.
  std::optional<double> nextDelay() const;

  // Runs what is ready now without blocking; answers whether anything ran.
  bool runReady();
  // Waits up to maxWaitSeconds (real time) for something to become ready, then runs it.
  void runOnce(double maxWaitSeconds);
  // Runs for the given time. Under a manual clock the clock is moved forward through every
  // timer due in that window, in order, and ends advanced by exactly that time.
  void runFor(double seconds);
  // Runs until the predicate holds; false when it still fails after timeoutSeconds. Under a
  // manual clock the time-out is measured in real seconds, because the clock does not move.
  // The predicate is looked at again at least every sliceSeconds, for predicates that other
  // threads make true without waking this loop.
  bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds,
                double sliceSeconds = 0.25);
  // Runs until stop() is called.
  void run();
  void stop();

 private:
  friend struct detail::TimedTask;
  friend class Timer;
  struct State;
  RunLoop();
  void wake() const;
  std::optional<double> nextDueUptime() const;
  // Answers whether a timer ran.
  bool fireTimers(double limit);
  void dispatchFdEvents(int timeoutMs);
  bool runPosted();
  void scheduleAt(double uptime, const std::shared_ptr<detail::TimedTask>& task);
  // Runs the task at the given uptime (the now() scale) unless the handle is dropped first.
  TaskHandle postAt(double uptime, std::shared_ptr<detail::TimedTask> task);

  std::shared_ptr<State> state_;  // shared with the clock listener
};

// Whether the caller runs on the process's main thread.
bool isMainThread();

}  // namespace platform
