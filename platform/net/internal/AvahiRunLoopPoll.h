#pragma once

#include <memory>

struct AvahiPoll;

namespace platform {

class RunLoop;

// The Avahi client's event-loop hooks, served by a run loop: descriptor watches become fd
// watches, time-outs become delayed tasks. Must outlive every Avahi object made with it.
class AvahiRunLoopPoll {
 public:
  explicit AvahiRunLoopPoll(RunLoop& loop);
  ~AvahiRunLoopPoll();
  AvahiRunLoopPoll(const AvahiRunLoopPoll&) = delete;
  AvahiRunLoopPoll& operator=(const AvahiRunLoopPoll&) = delete;

  const AvahiPoll* poll() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
