#pragma once

#include <functional>
#include <memory>

namespace platform {

// The few threads (one per core the process may use, up to four) that wait together, for every
// queue but the main one, on descriptors (one epoll) and on the shared clock, and hand on what
// became ready. Their callbacks pass work on to queues; only a queue that asked for its source
// events inline (DispatchQueue::SourceEvents::kInlineWhenIdle), and promises not to block, has
// its events run on a reactor thread, while the other threads go on waiting.
//
// A descriptor interest is one-shot: armed, it calls back once (on one thread) when the
// descriptor is ready or hung up, then stays quiet until it is armed again, so a descriptor that
// its queue has not served yet does not keep the threads awake.
//
// At exit the threads are stopped and joined, and what is still registered is released; calls
// after that do nothing.
class DispatchReactor {
 public:
  using Callback = std::function<void()>;
  enum class Readiness { kRead, kWrite };
  struct Timer;
  struct Interest;

  // A scheduled callback; copies refer to the same one.
  class TimerHandle {
   public:
    TimerHandle() = default;
    // Once this returns the callback does not start, and what it held is released.
    void cancel() const;

   private:
    friend class DispatchReactor;
    explicit TimerHandle(std::shared_ptr<Timer> timer) : timer_(std::move(timer)) {}
    std::shared_ptr<Timer> timer_;
  };

  static DispatchReactor& shared();

  // Calls back once the shared clock's uptime has reached `uptime`.
  TimerHandle schedule(double uptime, Callback callback);

  // A new interest in the descriptor, not armed yet.
  std::shared_ptr<Interest> watch(int fd, Readiness readiness, Callback callback);
  void arm(const std::shared_ptr<Interest>& interest);
  void disarm(const std::shared_ptr<Interest>& interest);
  // Ends the interest; call it before the descriptor is closed. A callback already under way
  // may still run.
  void remove(const std::shared_ptr<Interest>& interest);

  DispatchReactor(const DispatchReactor&) = delete;
  DispatchReactor& operator=(const DispatchReactor&) = delete;

 private:
  friend struct DispatchExitGuard;
  struct State;
  DispatchReactor();
  ~DispatchReactor();
  void stop();

  std::unique_ptr<State> state_;
};

}  // namespace platform
