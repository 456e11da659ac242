/*
 * Holds the nonces issued in Digest challenges, each with the highest request count accepted so
 * far. generate adds one, contains tests it before the hash is computed, and acceptCount records a
 * verified answer. These and count take mutex_; the private helpers expect it to be held.
 * unansweredByPeer_ must equal, for each peer, the number of entries whose highestCount is 0.
 */
#include "internal/HTTPDigestNonces.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/core/Uuid.h"

HTTPDigestNonces& HTTPDigestNonces::shared() {
  static HTTPDigestNonces nonces;
  return nonces;
}

std::string HTTPDigestNonces::generate(std::string_view peer) {
  std::string nonce = platform::Uuid::random().string();
  const double now = platform::RunLoop::now();
  std::lock_guard lock(mutex_);
  dropExpired(now);
  std::string owner(peer);
  makeRoomFor(owner);
  // Counted before owner is moved into the entry.
  ++unansweredByPeer_[owner];
  nonces_.push_back({nonce, std::move(owner), now});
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
  // Counts must rise but may skip: after 3, a 5 is accepted, and then 4 and 5 are refused.
  if (!entry || count <= entry->highestCount) return false;
  // The first accepted answer takes the nonce off its peer's unanswered count, so this must be
  // tested before the new count is stored.
  if (entry->highestCount == 0) forget(*entry);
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
  while (!nonces_.empty() && now - nonces_.front().issued >= kLifetime) erase(nonces_.begin());
}

HTTPDigestNonces::Entry* HTTPDigestNonces::find(std::string_view nonce, double now) {
  const auto found = std::find_if(nonces_.begin(), nonces_.end(),
                                  [&](const Entry& entry) { return entry.nonce == nonce; });
  // Tested again because the time is read before the lock: two threads can add entries slightly
  // out of order.
  if (found == nonces_.end() || now - found->issued >= kLifetime) return nullptr;
  return &*found;
}

// A peer at its limit loses its own oldest unanswered nonce, so asking for many challenges does
// not push out those of others.
void HTTPDigestNonces::makeRoomFor(const std::string& peer) {
  if (const auto held = unansweredByPeer_.find(peer);
      held != unansweredByPeer_.end() && held->second >= kMaxUnansweredPerPeer) {
    erase(oldestUnansweredOf(peer));
  } else if (nonces_.size() >= kMaxNonces) {
    erase(oldestUnansweredOfBusiestPeer());
  }
}

HTTPDigestNonces::Entries::iterator HTTPDigestNonces::oldestUnansweredOf(const std::string& peer) {
  return std::find_if(nonces_.begin(), nonces_.end(), [&](const Entry& entry) {
    return entry.highestCount == 0 && entry.peer == peer;
  });
}

HTTPDigestNonces::Entries::iterator HTTPDigestNonces::oldestUnansweredOfBusiestPeer() {
  size_t most = 0;
  for (const auto& [peer, held] : unansweredByPeer_) most = std::max(most, held);
  // Otherwise the top holder pays: with 3 unanswered for one peer and 1 for another, the first
  // peer's oldest goes.
  if (most == 0) return nonces_.begin();  // every nonce in use: the oldest
  return std::find_if(nonces_.begin(), nonces_.end(), [&](const Entry& entry) {
    return entry.highestCount == 0 && unansweredByPeer_.at(entry.peer) == most;
  });
}

void HTTPDigestNonces::erase(Entries::iterator entry) {
  // Must precede the erase, which destroys the entry.
  if (entry->highestCount == 0) forget(*entry);
  nonces_.erase(entry);
}

void HTTPDigestNonces::forget(const Entry& unanswered) {
  const auto held = unansweredByPeer_.find(unanswered.peer);
  // Removing zero counts keeps the map from growing with every peer ever seen.
  if (--held->second == 0) unansweredByPeer_.erase(held);
}
