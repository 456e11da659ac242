#pragma once

#include <cstddef>
#include <memory>

class HTTPMemoryBudget;

// The bytes one holder (a connection's unfinished head, a WebSocket's unfinished message or
// unsent output) has taken from a budget; they go back when it is cleared or destroyed.
// Without a budget every addition is allowed. Not thread-safe: its holder guards it.
class HTTPMemoryCharge {
 public:
  HTTPMemoryCharge() = default;
  explicit HTTPMemoryCharge(std::shared_ptr<HTTPMemoryBudget> budget);
  ~HTTPMemoryCharge();
  HTTPMemoryCharge(const HTTPMemoryCharge&) = delete;
  HTTPMemoryCharge& operator=(const HTTPMemoryCharge&) = delete;

  // Gives back what was taken from the budget before.
  void setBudget(std::shared_ptr<HTTPMemoryBudget> budget);
  // False, and nothing added, when the budget cannot spare the bytes.
  bool add(size_t bytes);
  void remove(size_t bytes);
  void clear();
  size_t bytes() const { return bytes_; }

 private:
  std::shared_ptr<HTTPMemoryBudget> budget_;
  size_t bytes_ = 0;
};
