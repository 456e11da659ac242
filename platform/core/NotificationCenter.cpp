/*
 * Hands observers to a shared registry and posts by walking a matching snapshot taken from it.
 * Callbacks run with no registry lock held, so they may add or remove observers.
 */
#include "platform/core/NotificationCenter.h"

#include "internal/NotificationRegistry.h"

namespace platform {

NotificationCenter::NotificationCenter()
    : registry_(std::make_shared<detail::NotificationRegistry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

NotificationToken NotificationCenter::addObserver(std::string name, const void* sender,
                                                  Callback callback) {
  const std::uint64_t id = registry_->add(std::move(name), sender, std::move(callback));
  // The token takes the registry as a weak_ptr, so a token that outlives the centre does not keep
  // the registry alive.
  return NotificationToken(registry_, id);
}

void NotificationCenter::post(const Notification& notification) const {
  // Hold the registry so that an observer may destroy this centre while being told.
  const auto registry = registry_;
  for (const auto& observer : registry->observersFor(notification)) {
    if (observer->active) observer->callback(notification);
  }
}

}  // namespace platform
