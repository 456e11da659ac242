#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Notification.h"

namespace platform::detail {

// The observer list behind a NotificationCenter, shared with the tokens it hands out so that a
// token may outlive its centre.
struct NotificationRegistry {
  struct Observer {
    std::uint64_t id;
    std::string name;
    const void* sender;
    std::function<void(const Notification&)> callback;
    std::atomic<bool> active{true};

    bool matches(const Notification& notification) const;
  };

  std::uint64_t add(std::string name, const void* sender,
                    std::function<void(const Notification&)> callback);
  void remove(std::uint64_t id);
  bool contains(std::uint64_t id) const;
  // The observers to tell, in the order they were added.
  std::vector<std::shared_ptr<Observer>> observersFor(const Notification& notification) const;

 private:
  mutable std::mutex mutex_;
  std::uint64_t nextId_ = 1;
  std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace platform::detail
