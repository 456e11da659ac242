#include "platform/core/DispatchQueue.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "internal/DispatchReactor.h"
#include "internal/DispatchWorkerPool.h"
#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"

namespace platform {
namespace {

// Tasks a serial queue runs in one turn on a pool thread before it lets other queues' work in.
constexpr size_t kTasksPerTurn = 64;

// The queue whose work the calling thread runs; set around each task (and inline sync call).
thread_local const DispatchQueue* currentQueue = nullptr;

class CurrentQueueScope {
 public:
  explicit CurrentQueueScope(const DispatchQueue* queue) : previous_(currentQueue) {
    currentQueue = queue;
  }
  ~CurrentQueueScope() { currentQueue = previous_; }
  CurrentQueueScope(const CurrentQueueScope&) = delete;
  CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

 private:
  const DispatchQueue* previous_;
};

// The serial queues whose turn the calling thread holds, innermost first. A task of one of them
// may call into code that syncs back onto it (through a concurrent queue's inline sync, say):
// that must run inline, as the queue is busy with the caller.
struct HeldTurn {
  const DispatchQueue* queue;
  const HeldTurn* outer;
};
thread_local const HeldTurn* heldTurns = nullptr;

class HeldTurnScope {
 public:
  explicit HeldTurnScope(const DispatchQueue* queue) : turn_{queue, heldTurns} {
    heldTurns = &turn_;
  }
  ~HeldTurnScope() { heldTurns = turn_.outer; }
  HeldTurnScope(const HeldTurnScope&) = delete;
  HeldTurnScope& operator=(const HeldTurnScope&) = delete;

 private:
  HeldTurn turn_;
};

bool onMainThread() {
  thread_local const bool isMain = isMainThread();
  return isMain;
}

}  // namespace

enum class QueueKind { Main, Serial, Concurrent };

struct DispatchQueue::Private {
  QueueKind kind;
  std::string label;
  int level = 1;
  SourceEvents sourceEvents = SourceEvents::kQueued;
};

// A serial queue's work waits here until a pool thread (or a sync caller) takes the turn.
// At most one turn is out at a time; `busy` says one is.
struct DispatchQueue::State {
  // A sync caller waiting for its turn on a serial queue. Shared by the two threads, so that the
  // waiter is woken with the lock already free.
  class TurnHandoff {
   public:
    void grant() {
      {
        std::lock_guard lock(mutex_);
        granted_ = true;
      }
      ready_.notify_one();
    }
    void wait() {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return granted_; });
    }

   private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool granted_ = false;
  };

  struct Item {
    Task task;
    std::shared_ptr<TurnHandoff> handoff;  // a sync caller's turn instead of a task
  };

  // Held by the pool while a turn is scheduled. A stopped pool drops it unrun: the queue's
  // work is dropped with it, so that nothing it holds outlives the exit.
  class TurnTicket {
   public:
    explicit TurnTicket(std::shared_ptr<DispatchQueue> queue) : queue_(std::move(queue)) {}
    ~TurnTicket() {
      if (queue_) queue_->state_->dropWork();
    }
    TurnTicket(const TurnTicket&) = delete;
    TurnTicket& operator=(const TurnTicket&) = delete;
    void run() {
      auto& state = *queue_->state_;
      state.takeTurn(std::move(queue_));
    }

   private:
    std::shared_ptr<DispatchQueue> queue_;
  };

  explicit State(const Private& init)
      : kind(init.kind), label(init.label), level(init.level), sourceEvents(init.sourceEvents) {}

  const QueueKind kind;
  const std::string label;
  const int level;
  const SourceEvents sourceEvents;
  mutable std::mutex specificsMutex;
  std::map<const void*, const void*> specifics;

  std::mutex mutex;
  std::deque<Item> items;
  bool busy = false;
  std::vector<Item> running;  // the batch being run; only the holder of the turn touches it

  // A turn that ends early for fairness is taken up again by the same thread unless other work
  // waits: it wakes no other.
  void scheduleTurn(DispatchQueue& queue, bool endingTurn = false) {
    auto ticket = std::make_shared<TurnTicket>(queue.shared_from_this());
    auto& pool = DispatchWorkerPool::shared();
    if (endingTurn)
      pool.postFromWorker(level, [ticket] { ticket->run(); });
    else
      pool.post(level, [ticket] { ticket->run(); });
  }

  void enqueue(DispatchQueue& queue, Item item) {
    bool schedule = false;
    {
      std::lock_guard lock(mutex);
      items.push_back(std::move(item));
      schedule = !std::exchange(busy, true);
    }
    if (schedule) scheduleTurn(queue);
  }

  // Takes the turn on the calling thread when the queue is idle; otherwise the task waits in
  // line for the holder of the turn.
  void runOrEnqueue(DispatchQueue& queue, Item item) {
    {
      std::lock_guard lock(mutex);
      items.push_back(std::move(item));
      if (std::exchange(busy, true)) return;
    }
    takeTurn(queue.shared_from_this());
  }

  // Runs queued tasks on the calling pool thread, up to one turn's worth. Tasks are taken in
  // batches, so that the lock is not passed back and forth with the threads adding work.
  void takeTurn(std::shared_ptr<DispatchQueue> queue) {
    const HeldTurnScope held(queue.get());
    std::unique_lock lock(mutex);
    for (size_t ran = 0;;) {
      if (items.empty()) {
        busy = false;
        return;
      }
      if (ran >= kTasksPerTurn) {
        lock.unlock();
        scheduleTurn(*queue, true);
        return;
      }
      if (items.front().handoff) {
        const auto handoff = std::move(items.front().handoff);
        items.pop_front();
        lock.unlock();
        // The turn is the sync caller's now, and so is keeping the queue alive.
        queue.reset();
        handoff->grant();
        return;
      }
      while (!items.empty() && !items.front().handoff && running.size() + ran < kTasksPerTurn) {
        running.push_back(std::move(items.front()));
        items.pop_front();
      }
      lock.unlock();
      {
        const CurrentQueueScope scope(queue.get());
        for (auto& item : running) {
          item.task();
          item.task = nullptr;  // what a task captured goes before the next one runs
        }
      }
      ran += running.size();
      running.clear();
      lock.lock();
    }
  }

  // Takes the turn for a sync caller at once when nothing is queued or running (and answers
  // null); otherwise the caller waits in line with the tasks, for the holder of the turn to
  // pass it on through the answer.
  std::shared_ptr<TurnHandoff> takeTurnOrQueue() {
    std::lock_guard lock(mutex);
    if (!std::exchange(busy, true)) return nullptr;
    auto handoff = std::make_shared<TurnHandoff>();
    items.push_back(Item{nullptr, handoff});
    return handoff;
  }

  // The end of a sync caller's turn: passes it on to the next sync caller, or to the pool.
  void endSyncTurn(DispatchQueue& queue) {
    std::shared_ptr<TurnHandoff> next;
    {
      std::lock_guard lock(mutex);
      if (items.empty()) {
        busy = false;
        return;
      }
      if ((next = std::move(items.front().handoff))) items.pop_front();
    }
    if (next)
      next->grant();
    else
      scheduleTurn(queue);
  }

  // The pool has stopped: queued tasks are released unrun; sync callers still get their turns,
  // one after another, on their own threads.
  void dropWork() {
    std::deque<Item> dropped;
    std::shared_ptr<TurnHandoff> next;
    {
      std::lock_guard lock(mutex);
      std::deque<Item> waiting;
      for (auto& item : items) (item.handoff ? waiting : dropped).push_back(std::move(item));
      items.swap(waiting);
      if (items.empty()) {
        busy = false;
      } else {
        next = std::move(items.front().handoff);
        items.pop_front();
      }
    }
    dropped.clear();
    if (next) next->grant();
  }
};

DispatchQueue::DispatchQueue(const Private& init) : state_(std::make_unique<State>(init)) {}

DispatchQueue::~DispatchQueue() = default;

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
  static const auto queue = std::make_shared<DispatchQueue>(Private{QueueKind::Main, "main"});
  return queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(Priority priority) {
  static const auto queues = [] {
    const char* labels[] = {"global.high", "global.default", "global.low", "global.background"};
    std::vector<std::shared_ptr<DispatchQueue>> all;
    for (int level = 0; level < DispatchWorkerPool::kLevels; ++level)
      all.push_back(
          std::make_shared<DispatchQueue>(Private{QueueKind::Concurrent, labels[level], level}));
    return all;
  }();
  return queues.at(static_cast<size_t>(priority));
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(const std::string& label,
                                                           SourceEvents sourceEvents) {
  return std::make_shared<DispatchQueue>(Private{QueueKind::Serial, label, 1, sourceEvents});
}

const std::string& DispatchQueue::label() const {
  return state_->label;
}

bool DispatchQueue::isConcurrent() const {
  return state_->kind == QueueKind::Concurrent;
}

void DispatchQueue::async(Task task) {
  switch (state_->kind) {
    case QueueKind::Main:
      return RunLoop::main().post(std::move(task));
    case QueueKind::Serial:
      return state_->enqueue(*this, State::Item{std::move(task), nullptr});
    case QueueKind::Concurrent:
      DispatchWorkerPool::shared().post(state_->level,
                                        [self = shared_from_this(), task = std::move(task)] {
                                          const CurrentQueueScope scope(self.get());
                                          task();
                                        });
      return;
  }
}

void DispatchQueue::asyncSourceEvent(Task task) {
  if (state_->sourceEvents == SourceEvents::kInlineWhenIdle && state_->kind == QueueKind::Serial)
    return state_->runOrEnqueue(*this, State::Item{std::move(task), nullptr});
  async(std::move(task));
}

void DispatchQueue::sync(const Task& task) {
  if (isConcurrent() || isCurrent() || ownsCallingThread()) {
    const CurrentQueueScope scope(this);
    task();
    return;
  }
  if (state_->kind == QueueKind::Main)
    syncOnMain(task);
  else
    syncOnStrand(task);
}

void DispatchQueue::syncOnMain(const Task& task) {
  struct Handoff {
    std::mutex mutex;
    std::condition_variable finished;
    bool claimed = false;
    bool done = false;
  };
  // Whoever claims the task runs it: the main loop, or this thread once the main thread has
  // begun exit() and will run its loop no more (it may be joining this very thread).
  const auto handoff = std::make_shared<Handoff>();
  async([handoff, &task] {
    {
      std::lock_guard lock(handoff->mutex);
      if (handoff->claimed) return;
      handoff->claimed = true;
    }
    task();
    std::lock_guard lock(handoff->mutex);
    handoff->done = true;
    handoff->finished.notify_one();
  });
  std::unique_lock lock(handoff->mutex);
  while (!handoff->finished.wait_for(lock, std::chrono::milliseconds(20),
                                     [&] { return handoff->done; })) {
    if (handoff->claimed || !isMainThreadExiting()) continue;
    handoff->claimed = true;
    lock.unlock();
    const CurrentQueueScope scope(this);
    task();
    return;
  }
}

void DispatchQueue::syncOnStrand(const Task& task) {
  if (const auto handoff = state_->takeTurnOrQueue()) handoff->wait();
  {
    const HeldTurnScope held(this);
    const CurrentQueueScope scope(this);
    task();
  }
  state_->endSyncTurn(*this);
}

void DispatchQueue::after(double delaySeconds, Task task) {
  const double delay = std::isnan(delaySeconds) ? 0.0 : std::max(0.0, delaySeconds);
  if (state_->kind == QueueKind::Main) {
    RunLoop::main().postAfterDetached(delay, std::move(task));
    return;
  }
  DispatchReactor::shared().schedule(RunLoop::now() + delay,
                                     [self = shared_from_this(), task = std::move(task)]() mutable {
                                       self->async(std::move(task));
                                     });
}

std::shared_ptr<DispatchQueue> DispatchQueue::queueOfCaller() {
  const DispatchQueue* queue = current();
  return queue ? std::const_pointer_cast<DispatchQueue>(queue->shared_from_this()) : nullptr;
}

const DispatchQueue* DispatchQueue::current() {
  if (currentQueue) return currentQueue;
  return onMainThread() ? main().get() : nullptr;
}

bool DispatchQueue::isCurrent() const {
  return current() == this;
}

bool DispatchQueue::ownsCallingThread() const {
  if (state_->kind == QueueKind::Main) return onMainThread();
  for (const HeldTurn* turn = heldTurns; turn; turn = turn->outer)
    if (turn->queue == this) return true;
  return false;
}

void DispatchQueue::setSpecific(const void* key, const void* value) {
  std::lock_guard lock(state_->specificsMutex);
  if (value)
    state_->specifics[key] = value;
  else
    state_->specifics.erase(key);
}

const void* DispatchQueue::getSpecific(const void* key) const {
  std::lock_guard lock(state_->specificsMutex);
  const auto it = state_->specifics.find(key);
  return it == state_->specifics.end() ? nullptr : it->second;
}

const void* DispatchQueue::currentSpecific(const void* key) {
  const DispatchQueue* queue = current();
  return queue ? queue->getSpecific(key) : nullptr;
}

}  // namespace platform
