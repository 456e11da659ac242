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
  if (nonces_.size() >= kMaxNonces) {
    const auto unused = std::find_if(nonces_.begin(), nonces_.end(),
                                     [](const Entry& entry) { return entry.highestCount == 0; });
    nonces_.erase(unused != nonces_.end() ? unused : nonces_.begin());
  }
  nonces_.push_back({nonce, now});
  return nonce;
}

bool HTTPDigestNonces::contains(std::string_view nonce) {
  const double now = platform::RunLoop::now();
  std::lock_guard lock(mutex_);
  dropExpired(now);
  return find(nonce, now) != nullptr;
}

bool HTTPDigestNonces::acceptCount(std::string_view nonce, uint64_t count) {
  const double now = platform::RunLoop::now();
  std::lock_guard lock(mutex_);
  dropExpired(now);
  Entry* entry = find(nonce, now);
  if (!entry || count <= entry->highestCount) return false;
  entry->highestCount = count;
  return true;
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

HTTPDigestNonces::Entry* HTTPDigestNonces::find(std::string_view nonce, double now) {
  const auto found = std::find_if(nonces_.begin(), nonces_.end(),
                                  [&](const Entry& entry) { return entry.nonce == nonce; });
  if (found == nonces_.end() || now - found->issued >= kLifetime) return nullptr;
  return &*found;
}
