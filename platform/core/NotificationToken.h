#pragma once

#include <cstdint>
#include <memory>

namespace platform {

namespace detail {
struct NotificationRegistry;
}  // namespace detail

// Ownership of one observer registration: destroying or resetting the token removes the
// observer. Move-only; an empty token owns nothing.
class NotificationToken {
 public:
  NotificationToken() = default;
  NotificationToken(std::weak_ptr<detail::NotificationRegistry> registry, std::uint64_t id);
  ~NotificationToken();

  NotificationToken(NotificationToken&& other) noexcept;
  NotificationToken& operator=(NotificationToken&& other) noexcept;
  NotificationToken(const NotificationToken&) = delete;
  NotificationToken& operator=(const NotificationToken&) = delete;

  // Removes the observer now (no-op on an empty token or after the centre is gone).
  void reset();
  bool isActive() const;

 private:
  std::weak_ptr<detail::NotificationRegistry> registry_;
  std::uint64_t id_ = 0;
};

}  // namespace platform
