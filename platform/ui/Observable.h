/*
 * Holds values that can be watched. A change made through set() replaces the value and then calls
 * the registered observers, while observe() hands back a token whose end removes the observer
 * again. The token and the property share only the registry of observers, so either may go first.
 * A token that is dropped at once ends its observation at once.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace platform {

// Unsubscribes its observer when dropped. Move-only.
class [[nodiscard]] ObservationToken {
 public:
  ObservationToken() = default;
  explicit ObservationToken(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~ObservationToken() { reset(); }
  // A moved-from std::function may still hold its target, so the exchange empties it and only one
  // token can cancel.
  ObservationToken(ObservationToken&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  ObservationToken& operator=(ObservationToken&& other) noexcept {
    if (this != &other) {
      reset();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  ObservationToken(const ObservationToken&) = delete;
  ObservationToken& operator=(const ObservationToken&) = delete;

  void reset() {
    // Emptied before the call, so a second reset() finds nothing to cancel.
    if (auto cancel = std::exchange(cancel_, {})) cancel();
  }

 private:
  std::function<void()> cancel_;
};

// A property that tells its observers, in the order they subscribed, after each change of
// value. Main thread only.
template <class T>
class Observable {
 public:
  using Observer = std::function<void(const T& value)>;

  Observable() = default;
  explicit Observable(T value) : value_(std::move(value)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& get() const { return value_; }
  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    // A copy: an observer may subscribe or unsubscribe while being told.
    const auto observers = *observers_;
    for (const auto& [id, observer] : observers) {
      // Skips an observer removed during this round. After a nested set() the remaining observers
      // get the newest value.
      if (observers_->contains(id)) observer(value_);
    }
  }

  ObservationToken observe(Observer observer) {
    // Ids only grow, so the map's key order is the order of subscription.
    const auto id = nextId_++;
    observers_->emplace(id, std::move(observer));
    std::weak_ptr<Registry> registry = observers_;
    return ObservationToken([registry, id] {
      if (auto observers = registry.lock()) observers->erase(id);
    });
  }

 private:
  using Registry = std::map<std::uint64_t, Observer>;

  T value_{};
  std::shared_ptr<Registry> observers_ = std::make_shared<Registry>();
  std::uint64_t nextId_ = 0;
};

}  // namespace platform
