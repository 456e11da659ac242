#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// The digest nonces the process has issued lately, shared by the connections of every server,
// each with the peer (host address) it was issued to and the highest nonce count accepted with it
// on any connection. A nonce is acceptable for kLifetime seconds on the shared clock from its
// issue, however often it is used. Challenges asked for without credentials must not push out a
// nonce that someone is still to answer (a person typing a password) or already uses: a peer holds
// at most kMaxUnansweredPerPeer nonces not yet answered, a new one pushing out its own oldest, and
// when the list is full a new nonce pushes out the oldest unanswered one of the peer that holds
// the most. Nonces in use go only when no unanswered one is left.
class HTTPDigestNonces {
 public:
  static constexpr double kLifetime = 300;
  static constexpr size_t kMaxNonces = 1024;
  static constexpr size_t kMaxUnansweredPerPeer = 32;

  static HTTPDigestNonces& shared();
  // A new nonce for a peer (the address of the host that asked).
  std::string generate(std::string_view peer);
  // Whether the nonce was issued and has not expired.
  bool contains(std::string_view nonce);
  // Records a verified answer's nonce count: false (and nothing recorded) when the nonce is
  // unknown or expired, or the count is not above every count accepted with it before.
  bool acceptCount(std::string_view nonce, uint64_t count);
  size_t count();

 private:
  struct Entry {
    std::string nonce;
    std::string peer;
    double issued;
    uint64_t highestCount = 0;  // 0: not answered yet
  };
  using Entries = std::deque<Entry>;

  // All with the lock held.
  void dropExpired(double now);
  Entry* find(std::string_view nonce, double now);  // a live entry
  void makeRoomFor(const std::string& peer);
  Entries::iterator oldestUnansweredOf(const std::string& peer);
  Entries::iterator oldestUnansweredOfBusiestPeer();
  void erase(Entries::iterator entry);
  void forget(const Entry& unanswered);  // from the counts of unanswered nonces

  std::mutex mutex_;
  Entries nonces_;                                            // oldest first
  std::unordered_map<std::string, size_t> unansweredByPeer_;  // peers holding any
};
