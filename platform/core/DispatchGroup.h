#pragma once

#include <functional>
#include <limits>
#include <memory>

namespace platform {

class DispatchQueue;

// Tracks a set of pieces of work; notify() and wait() learn when all of them have finished.
// wait() blocks the calling thread, so its time-out is measured in real time, not on the
// shared clock.
class DispatchGroup {
 public:
  using Task = std::function<void()>;
  static constexpr double kForever = std::numeric_limits<double>::infinity();

  DispatchGroup();
  ~DispatchGroup();
  DispatchGroup(const DispatchGroup&) = delete;
  DispatchGroup& operator=(const DispatchGroup&) = delete;

  void enter();
  void leave();
  // Runs the task on the queue as a member of the group.
  void async(const std::shared_ptr<DispatchQueue>& queue, Task task);
  // Posts the task to the queue once the group is empty (at once when it is empty now).
  void notify(const std::shared_ptr<DispatchQueue>& queue, Task task);
  // Whether the group became empty within the time-out.
  bool wait(double timeoutSeconds = kForever);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
