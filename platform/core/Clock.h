#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// The source of every "now" in the system: wall-clock dates and the monotonic time that
// timers, time-outs and back-offs are measured on. Tests install a ManualClock.
class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds since 1970-01-01 00:00:00 UTC.
  virtual double now() const = 0;
  // Seconds on a monotonic scale; only differences are meaningful.
  virtual double uptime() const = 0;
  // Whether time moves by itself; a manual clock moves only when told.
  virtual bool isManual() const { return false; }

  // The process-wide clock (a SystemClock until replaced).
  static std::shared_ptr<Clock> shared();
  // The same clock without taking a reference, for hot paths: it stays valid for the life of
  // the process, also after another clock replaced it.
  static Clock& current();
  static void setShared(std::shared_ptr<Clock> clock);

  // Run loops register here so that a jump of a manual clock wakes them.
  using Listener = std::function<void()>;
  static int addChangeListener(Listener listener);
  static void removeChangeListener(int token);

 protected:
  static void notifyChanged();
};

class SystemClock final : public Clock {
 public:
  double now() const override;
  double uptime() const override;
};

// A clock that stands still until advanced. Advancing wakes every run loop, which then runs
// the timers that became due.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double startDate = 1798761600.0 /* 2027-01-01 */);

  double now() const override;
  double uptime() const override;
  bool isManual() const override { return true; }

  void advance(double seconds);
  void setUptime(double uptime);

 private:
  mutable std::mutex mutex_;
  double startDate_;
  double uptime_ = 0;
};

// Installs a manual clock for the lifetime of the guard and restores the previous one.
class ScopedManualClock {
 public:
  ScopedManualClock();
  ~ScopedManualClock();
  ScopedManualClock(const ScopedManualClock&) = delete;
  ScopedManualClock& operator=(const ScopedManualClock&) = delete;

  ManualClock& operator*() const { return *clock_; }
  ManualClock* operator->() const { return clock_.get(); }

 private:
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_;
};

}  // namespace platform
