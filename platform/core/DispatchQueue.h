#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A queue of work: the main queue (the main thread's run loop), a serial queue, or one of the
// global concurrent queues. Serial queues are strands: they own no thread, but borrow one of
// the shared worker pool's for as long as they have work, and run one task at a time in the
// order given. Delays are measured on the shared clock, so a manual clock drives them.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  using Task = std::function<void()>;
  enum class Priority { High, Default, Low, Background };
  // How the events of a serial queue's dispatch sources reach it. kInlineWhenIdle: the reactor
  // thread that sees an event runs it at once, with the work it queues, when the queue is idle,
  // sparing the hand-over to a pool thread. Only for queues whose work never blocks.
  enum class SourceEvents { kQueued, kInlineWhenIdle };

  static std::shared_ptr<DispatchQueue> main();
  // One queue object per priority; all of them share one pool of threads.
  static std::shared_ptr<DispatchQueue> global(Priority priority = Priority::Default);
  // Cheap: a serial queue costs a thread only while it runs a task.
  static std::shared_ptr<DispatchQueue> createSerial(
      const std::string& label, SourceEvents sourceEvents = SourceEvents::kQueued);

  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const;
  bool isConcurrent() const;

  // Work queued on a serial queue keeps the queue alive until it has run.
  void async(Task task);
  // Runs the task and returns when it has run. Inline when the caller already runs on this
  // queue (and always on a concurrent queue). On a serial queue the task runs on the caller's
  // thread once the work queued before it is done; on the main queue the caller blocks while
  // the main thread runs it.
  void sync(const Task& task);
  // Runs the task on this queue once delaySeconds have passed on the shared clock. The queue
  // stays alive until then.
  void after(double delaySeconds, Task task);

  // Whether the caller runs on this queue (the main thread counts as the main queue).
  bool isCurrent() const;

  // Queue-specific values: non-owning tokens, compared or tested for presence by their owner.
  void setSpecific(const void* key, const void* value);
  const void* getSpecific(const void* key) const;
  // The value for the key on the queue the caller runs on; null when none or off any queue.
  static const void* currentSpecific(const void* key);
  // The queue the caller runs on (the main queue on the main thread); null off any queue.
  static std::shared_ptr<DispatchQueue> queueOfCaller();

  struct Private;
  struct State;
  DispatchQueue(const Private& init);

 private:
  friend class DispatchSource;
  // A source event: async(), or run at once on the calling (reactor) thread as described for
  // SourceEvents::kInlineWhenIdle.
  void asyncSourceEvent(Task task);
  static const DispatchQueue* current();
  bool ownsCallingThread() const;
  void syncOnMain(const Task& task);
  void syncOnStrand(const Task& task);

  std::unique_ptr<State> state_;
};

}  // namespace platform
