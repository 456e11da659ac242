#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Notification.h"
#include "platform/core/NotificationToken.h"

namespace platform {

namespace detail {
struct NotificationRegistry;
}  // namespace detail

// Delivers named notifications to the observers registered for them, synchronously on the
// posting thread, in the order the observers were added. Every method may be called from any
// thread, and an observer may add or remove observers (itself included) while being told: a
// post goes to the observers registered when it began, less those removed since.
//
// Removing an observer stops any new delivery to it; a delivery already running on another
// thread may still finish, so callbacks should hold what they reach weakly.
class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The process-wide centre.
  static NotificationCenter& defaultCenter();

  // Observes notifications of this name (every name when empty) from this sender (any sender
  // when null). The observer lives as long as the returned token.
  [[nodiscard]] NotificationToken addObserver(std::string name, const void* sender,
                                              Callback callback);
  [[nodiscard]] NotificationToken addObserver(std::string name, Callback callback) {
    return addObserver(std::move(name), nullptr, std::move(callback));
  }

  void post(const Notification& notification) const;
  void post(std::string name, Notification::UserInfo userInfo = {}) const {
    post(Notification(std::move(name), std::move(userInfo)));
  }
  template <class T>
  void post(std::string name, const T* sender, Notification::UserInfo userInfo = {}) const {
    post(Notification(std::move(name), sender, std::move(userInfo)));
  }

 private:
  std::shared_ptr<detail::NotificationRegistry> registry_;
};

}  // namespace platform
