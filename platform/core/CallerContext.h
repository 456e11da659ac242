#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class DispatchQueue;
class RunLoop;

// Where a caller runs, kept to answer it there later: its dispatch queue when it runs on one,
// else its thread's run loop (which must outlive the context and keep running).
class CallerContext {
 public:
  using Task = std::function<void()>;

  static CallerContext current();

  bool isCurrent() const;
  void post(Task task) const;

  // Answers a caller: at once when it is unknown or runs here, else on `preferred` when given,
  // else in the caller's own context.
  static void answer(const std::optional<CallerContext>& caller,
                     const std::shared_ptr<DispatchQueue>& preferred, Task task);

 private:
  CallerContext(std::shared_ptr<DispatchQueue> queue, RunLoop* loop);

  std::shared_ptr<DispatchQueue> queue_;
  RunLoop* loop_ = nullptr;
};

}  // namespace platform
