/*
 * Keeps the observers in a vector in the order they were added, guarded by one mutex. Posting
 * copies the matching shared pointers out under that lock, so a removal during delivery cannot
 * destroy an observer the copy still holds; the active flag tells the post to skip it.
 */
#include "internal/NotificationRegistry.h"

#include <algorithm>

namespace platform::detail {

bool NotificationRegistry::Observer::matches(const Notification& notification) const {
  return (name.empty() || name == notification.name()) &&
         (sender == nullptr || sender == notification.sender());
}

std::uint64_t NotificationRegistry::add(std::string name, const void* sender,
                                        std::function<void(const Notification&)> callback) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = nextId_++;
  auto observer = std::make_shared<Observer>();
  observer->id = id;
  observer->name = std::move(name);
  observer->sender = sender;
  observer->callback = std::move(callback);
  observers_.push_back(std::move(observer));
  return id;
}

void NotificationRegistry::remove(std::uint64_t id) {
  // Declared outside the locked block so that, if this is the last reference, the callback and
  // what it captured are destroyed after the mutex is released. Destroying a captured token would
  // enter remove() again and lock again.
  std::shared_ptr<Observer> removed;
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(observers_.begin(), observers_.end(),
                                 [id](const auto& observer) { return observer->id == id; });
    // An id that is unknown or already removed is ignored.
    if (it == observers_.end()) return;
    removed = std::move(*it);
    observers_.erase(it);
  }
  // A post that copied the list before this still holds the observer; the flag stops it there.
  removed->active = false;
}

bool NotificationRegistry::contains(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  return std::any_of(observers_.begin(), observers_.end(),
                     [id](const auto& observer) { return observer->id == id; });
}

std::vector<std::shared_ptr<NotificationRegistry::Observer>> NotificationRegistry::observersFor(
    const Notification& notification) const {
  std::vector<std::shared_ptr<Observer>> matching;
  std::lock_guard lock(mutex_);
  for (const auto& observer : observers_) {
    if (observer->matches(notification)) matching.push_back(observer);
  }
  return matching;
}

}  // namespace platform::detail
