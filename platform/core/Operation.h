#pragma once

#include <atomic>
#include <memory>

namespace platform {

// One piece of background work for an OperationQueue. Subclasses do the work in main(), which
// should look at isCancelled() where it can stop early. Any thread.
class Operation : public std::enable_shared_from_this<Operation> {
 public:
  Operation() = default;
  virtual ~Operation() = default;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Runs main() on the calling thread, unless cancelled first; finished either way.
  void start();
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  bool isExecuting() const { return state_ == State::Executing; }
  bool isFinished() const { return state_ == State::Finished; }

 protected:
  virtual void main() = 0;

 private:
  enum class State { Ready, Executing, Finished };
  std::atomic<State> state_{State::Ready};
  std::atomic<bool> cancelled_{false};
};

}  // namespace platform
