/*
 * Ties one registration to an object's lifetime: the id names the observer and the weak pointer
 * finds its registry. Id 0 marks an empty token, so a move leaves 0 behind and only the new owner
 * removes the observer.
 */
#include "platform/core/NotificationToken.h"

#include <utility>

#include "internal/NotificationRegistry.h"

namespace platform {

NotificationToken::NotificationToken(std::weak_ptr<detail::NotificationRegistry> registry,
                                     std::uint64_t id)
    : registry_(std::move(registry)), id_(id) {}

NotificationToken::~NotificationToken() {
  reset();
}

NotificationToken::NotificationToken(NotificationToken&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

NotificationToken& NotificationToken::operator=(NotificationToken&& other) noexcept {
  if (this != &other) {
    // Removes the observer this token already held; otherwise it would stay registered with no
    // token left to remove it.
    reset();
    registry_ = std::move(other.registry_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void NotificationToken::reset() {
  if (id_ == 0) return;
  if (const auto registry = registry_.lock()) registry->remove(id_);
  registry_.reset();
  id_ = 0;
}

bool NotificationToken::isActive() const {
  const auto registry = registry_.lock();
  return id_ != 0 && registry && registry->contains(id_);
}

}  // namespace platform
