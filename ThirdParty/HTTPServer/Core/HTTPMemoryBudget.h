#pragma once

#include <atomic>
#include <cstddef>

// The bytes that a server's connections together may hold for peers that have not finished
// with them: unfinished request heads and WebSocket messages, and WebSocket output the peer has
// not taken. Each such line or message has its own limit; this bounds their sum. Thread-safe.
class HTTPMemoryBudget {
 public:
  explicit HTTPMemoryBudget(size_t limit) : limit_(limit) {}
  HTTPMemoryBudget(const HTTPMemoryBudget&) = delete;
  HTTPMemoryBudget& operator=(const HTTPMemoryBudget&) = delete;

  size_t limit() const { return limit_; }
  // A lower limit refuses further bytes until enough were given back.
  void setLimit(size_t limit) { limit_ = limit; }
  size_t used() const { return used_; }

  // False, and nothing taken, when the bytes would take the sum past the limit.
  bool take(size_t bytes);
  void giveBack(size_t bytes);

 private:
  std::atomic<size_t> limit_;
  std::atomic<size_t> used_ = 0;
};
