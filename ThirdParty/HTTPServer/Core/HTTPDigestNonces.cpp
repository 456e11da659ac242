#include "internal/HTTPDigestNonces.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/core/Uuid.h"

HTTPDigestNonces& HTTPDigestNonces::shared() {
  static HTTPDigestNonces nonces;
  return nonces;
}

std::string HTTPDigestNonces::generate() {
  std::string nonce = platform::Uuid::random().string();
  const double now = platform::RunLoop::now();
  std::lock_guard lock(mutex_);
  dropExpired(now);
  if (nonces_.size() == kMaxNonces) nonces_.pop_front();
  nonces_.push_back({nonce, now});
  return nonce;
}

bool HTTPDigestNonces::contains(std::string_view nonce) {
  const double now = platform::RunLoop::now();
  std::lock_guard lock(mutex_);
  dropExpired(now);
  return std::any_of(nonces_.begin(), nonces_.end(), [&](const Entry& entry) {
    return entry.nonce == nonce && now - entry.issued < kLifetime;
  });
}

size_t HTTPDigestNonces::count() {
  std::lock_guard lock(mutex_);
  dropExpired(platform::RunLoop::now());
  return nonces_.size();
}

void HTTPDigestNonces::dropExpired(double now) {
  // Issued in order, so the expired ones are at the front.
  while (!nonces_.empty() && now - nonces_.front().issued >= kLifetime) nonces_.pop_front();
}
