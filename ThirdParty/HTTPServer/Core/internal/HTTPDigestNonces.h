#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

// The digest nonces the process has issued lately, shared by the connections of every server,
// each with the highest nonce count accepted with it on any connection. A nonce is acceptable
// for kLifetime seconds on the shared clock from its issue, however often it is used. When the
// list is full a new nonce pushes out the oldest one that was never used, so that challenges
// asked for without credentials cannot push out the nonces of authenticated clients.
class HTTPDigestNonces {
 public:
  static constexpr double kLifetime = 300;
  static constexpr size_t kMaxNonces = 1024;

  static HTTPDigestNonces& shared();

  std::string generate();
  // Whether the nonce was issued and has not expired.
  bool contains(std::string_view nonce);
  // Records a verified answer's nonce count: false (and nothing recorded) when the nonce is
  // unknown or expired, or the count is not above every count accepted with it before.
  bool acceptCount(std::string_view nonce, uint64_t count);
  size_t count();

 private:
  struct Entry {
    std::string nonce;
    double issued;
    uint64_t highestCount = 0;  // 0: never used
  };
  void dropExpired(double now);                     // lock held
  Entry* find(std::string_view nonce, double now);  // a live entry; lock held

  std::mutex mutex_;
  std::deque<Entry> nonces_;
};
