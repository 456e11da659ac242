/*
 * Keeps the process-wide clock and tells registered listeners when it is replaced or moved by
 * hand. The registry holds the clock twice: as a shared pointer under its mutex, and as an atomic
 * raw pointer that current() reads without locking. setShared() updates both; it and the manual
 * clock's setters end in notifyChanged(), which calls the listeners with no lock held.
 */
#include "platform/core/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>

namespace platform {
namespace {

struct ClockRegistry {
  std::mutex mutex;
  // `installed` and `current` are initialised from this member, so it must stay declared before
  // them.
  std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  // Every clock ever installed stays alive, so that current() may hand out a plain reference
  // while another thread installs the next one. Installing is rare (start-up, tests).
  std::vector<std::shared_ptr<Clock>> installed{clock};
  std::atomic<Clock*> current{clock.get()};
  std::map<int, Clock::Listener> listeners;
  int nextToken = 1;
};

// Never destroyed: worker threads may still read the clock while the process exits.
ClockRegistry& registry() {
  static auto* instance = new ClockRegistry();
  return *instance;
}

}  // namespace

std::shared_ptr<Clock> Clock::shared() {
  std::lock_guard lock(registry().mutex);
  return registry().clock;
}

Clock& Clock::current() {
  return *registry().current.load(std::memory_order_acquire);
}

void Clock::setShared(std::shared_ptr<Clock> clock) {
  {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
    // Putting back an earlier clock, as ScopedManualClock does, must not add a second entry.
    if (std::find(shared.installed.begin(), shared.installed.end(), shared.clock) ==
        shared.installed.end())
      shared.installed.push_back(shared.clock);
    // Stored once the clock is in `installed`, with release order, so a thread that loads the
    // pointer sees a fully built clock that stays alive.
    shared.current.store(shared.clock.get(), std::memory_order_release);
  }
  notifyChanged();
}

int Clock::addChangeListener(Listener listener) {
  std::lock_guard lock(registry().mutex);
  const int token = registry().nextToken++;
  registry().listeners.emplace(token, std::move(listener));
  return token;
}

void Clock::removeChangeListener(int token) {
  std::lock_guard lock(registry().mutex);
  registry().listeners.erase(token);
}

void Clock::notifyChanged() {
  std::vector<Listener> listeners;
  {
    // Copied out so that a listener may itself add or remove listeners without deadlocking. A
    // listener removed after the copy can still be called once more.
    std::lock_guard lock(registry().mutex);
    for (const auto& [token, listener] : registry().listeners) listeners.push_back(listener);
  }
  for (const auto& listener : listeners) listener();
}

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::uptime() const {
  using namespace std::chrono;
  // Scaled by a multiplication: a division is a noticeable part of arming a timer.
  constexpr double kSecondsPerTick =
      static_cast<double>(steady_clock::period::num) / steady_clock::period::den;
  return static_cast<double>(steady_clock::now().time_since_epoch().count()) * kSecondsPerTick;
}

ManualClock::ManualClock(double startDate) : startDate_(startDate) {}

double ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return startDate_ + uptime_;
}

double ManualClock::uptime() const {
  std::lock_guard lock(mutex_);
  return uptime_;
}

void ManualClock::advance(double seconds) {
  {
    std::lock_guard lock(mutex_);
    uptime_ += seconds;
  }
  // Called once mutex_ is free, since a listener may read now() or uptime().
  notifyChanged();
}

void ManualClock::setUptime(double uptime) {
  {
    std::lock_guard lock(mutex_);
    uptime_ = uptime;
  }
  notifyChanged();
}

ScopedManualClock::ScopedManualClock()
    : clock_(std::make_shared<ManualClock>()), previous_(Clock::shared()) {
  Clock::setShared(clock_);
}

// Nested guards must end in reverse order of creation, as each puts back the clock it found.
ScopedManualClock::~ScopedManualClock() {
  Clock::setShared(previous_);
}

}  // namespace platform
