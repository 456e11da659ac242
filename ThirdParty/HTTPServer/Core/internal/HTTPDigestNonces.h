#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

// The digest nonces the process has issued lately, shared by the connections of every server.
// A nonce stays acceptable for kLifetime seconds on the shared clock; expired ones are dropped
// when the list is used, and the oldest go when it is full.
class HTTPDigestNonces {
 public:
  static constexpr double kLifetime = 300;
  static constexpr size_t kMaxNonces = 1024;

  static HTTPDigestNonces& shared();

  std::string generate();
  bool contains(std::string_view nonce);
  size_t count();

 private:
  struct Entry {
    std::string nonce;
    double issued;
  };
  void dropExpired(double now);  // lock held

  std::mutex mutex_;
  std::deque<Entry> nonces_;
};
