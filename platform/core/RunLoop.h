#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

namespace detail {
struct TimedTask;
struct FdWatch;
}  // namespace detail

// Cancels a delayed task; copies refer to the same task.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<detail::TimedTask> task) : task_(std::move(task)) {}

  // After cancel() returns the task will not start (it may be running right now on its loop).
  void cancel() const;
  bool isPending() const;

 private:
  std::shared_ptr<detail::TimedTask> task_;
};

// Readiness bits of a file-descriptor watch.
enum FdEvents : unsigned { kFdRead = 1u, kFdWrite = 2u, kFdHangup = 4u };

// A registered file-descriptor watch; destroying the last copy does not remove it, cancel() does.
class FdWatchHandle {
 public:
  FdWatchHandle() = default;
  explicit FdWatchHandle(std::shared_ptr<detail::FdWatch> watch) : watch_(std::move(watch)) {}

  void setEvents(unsigned events) const;
  void cancel() const;
  bool isActive() const;

 private:
  std::shared_ptr<detail::FdWatch> watch_;
};

// A thread's event loop: posted tasks, timers on the shared Clock and fd readiness, built on
// epoll and an eventfd. Every method may be called from any thread; callbacks run on the loop's
// own thread with no lock held, so they may post, schedule, cancel or run the loop again.
//
// To embed the loop in another event loop, poll pollFd() for readability, wake up at
// nextDelay() at the latest (ask it again before every wait: work that the loop's own thread
// posts shows there as 0, not on the fd), and call runReady().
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
  TaskHandle postAfter(double delaySeconds, Task task);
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
  bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);
  // Runs until stop() is called.
  void run();
  void stop();

 private:
  struct State;
  RunLoop();
  void wake() const;
  std::optional<double> nextDueUptime() const;
  bool hasWatches() const;
  void fireTimers();
  void dispatchFdEvents(int timeoutMs);
  bool runPosted();

  std::shared_ptr<State> state_;  // shared with the clock listener
};

// Whether the caller runs on the process's main thread.
bool isMainThread();

}  // namespace platform
