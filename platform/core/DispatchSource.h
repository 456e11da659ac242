#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class DispatchQueue;

// Readiness of a file descriptor or a timer, delivered as event handler calls on a target
// queue (the main queue or a serial queue). Sources of the main queue are watched by the main
// run loop; those of serial queues by the shared reactor, which posts each event to the queue
// (or runs it at once, for a queue created with SourceEvents::kInlineWhenIdle that is idle) and
// watches again once the handler has run. A source starts suspended: set its handlers
// (and its timer), then resume() it. Suspensions nest; each suspend() needs one resume(). cancel()
// stops delivery; the cancel handler then runs once on the target queue after any event handler
// already running, also when the source is suspended at that moment. Event handler and cancel
// handler are released once the cancel handler has run. Destroying a source that was never
// cancelled stops it without its cancel handler.
class DispatchSource : public std::enable_shared_from_this<DispatchSource> {
 public:
  // The argument: for a read source the bytes available to read (0 at the end of the stream; 1
  // where the descriptor cannot tell, as for a listening socket), for a write source 1, for a
  // timer the number of fires since the handler last ran.
  using EventHandler = std::function<void(std::size_t data)>;
  using CancelHandler = std::function<void()>;

  static std::shared_ptr<DispatchSource> createRead(int fd, std::shared_ptr<DispatchQueue> queue);
  static std::shared_ptr<DispatchSource> createWrite(int fd, std::shared_ptr<DispatchQueue> queue);
  // A timer source fires only after setTimer().
  static std::shared_ptr<DispatchSource> createTimer(std::shared_ptr<DispatchQueue> queue);

  ~DispatchSource();
  DispatchSource(const DispatchSource&) = delete;
  DispatchSource& operator=(const DispatchSource&) = delete;

  void setEventHandler(EventHandler handler);
  void setCancelHandler(CancelHandler handler);

  // First fire after delaySeconds on the shared clock, then every intervalSeconds; an interval
  // of 0 or less fires once. The leeway is accepted; fires are not deferred by it. A timer that
  // fell behind (or was suspended) fires once and reports the missed count as its data.
  void setTimer(double delaySeconds, double intervalSeconds, double leewaySeconds);

  void resume();
  void suspend();
  void cancel();
  bool isCancelled() const;

  int fd() const;
  const std::shared_ptr<DispatchQueue>& queue() const;

  struct Private;
  struct State;
  explicit DispatchSource(const Private& init);

 private:
  void arm();            // state lock held
  void disarm();         // state lock held
  void scheduleTimer();  // state lock held
  void postFdEvent();
  void deliverFdEvent();
  void deliverTimer(unsigned long generation);
  void finishCancel();

  std::unique_ptr<State> state_;
};

}  // namespace platform
