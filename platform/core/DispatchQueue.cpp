#include "platform/core/DispatchQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "internal/DispatchWorkerPool.h"
#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"

namespace platform {
namespace {

// The queue whose work the calling thread runs; a serial queue's thread sets it for its whole
// life, pool threads and inline sync calls around each task.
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

bool onMainThread() {
  thread_local const bool isMain = isMainThread();
  return isMain;
}

std::shared_ptr<DispatchQueue> timerQueue() {
  // Carries the delays of the concurrent queues, which have no run loop of their own.
  static const auto queue = DispatchQueue::createSerial("dispatch.timers");
  return queue;
}

}  // namespace

enum class QueueKind { Main, Serial, Concurrent };

struct DispatchQueue::Private {
  QueueKind kind;
  std::string label;
  int level = 1;
};

struct DispatchQueue::State {
  explicit State(const Private& init) : kind(init.kind), label(init.label), level(init.level) {}

  const QueueKind kind;
  const std::string label;
  const int level;
  RunLoop* loop = nullptr;
  std::thread worker;
  mutable std::mutex specificsMutex;
  std::map<const void*, const void*> specifics;
};

DispatchQueue::DispatchQueue(const Private& init) : state_(std::make_unique<State>(init)) {}

DispatchQueue::~DispatchQueue() {
  if (state_->kind != QueueKind::Serial) return;
  // Work already queued still runs; the thread ends after it.
  RunLoop* loop = state_->loop;
  loop->post([loop] { loop->stop(); });
  if (state_->worker.get_id() == std::this_thread::get_id())
    state_->worker.detach();
  else
    state_->worker.join();
}

std::shared_ptr<DispatchQueue> DispatchQueue::main() {
  static const auto queue = [] {
    auto main = std::make_shared<DispatchQueue>(Private{QueueKind::Main, "main"});
    main->state_->loop = &RunLoop::main();
    return main;
  }();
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

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(const std::string& label) {
  auto queue = std::make_shared<DispatchQueue>(Private{QueueKind::Serial, label});
  std::promise<RunLoop*> started;
  auto loop = started.get_future();
  queue->state_->worker = std::thread([raw = queue.get(), label, &started] {
    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
    currentQueue = raw;
    RunLoop& own = RunLoop::current();
    started.set_value(&own);
    own.run();
  });
  queue->state_->loop = loop.get();
  return queue;
}

const std::string& DispatchQueue::label() const {
  return state_->label;
}

bool DispatchQueue::isConcurrent() const {
  return state_->kind == QueueKind::Concurrent;
}

RunLoop* DispatchQueue::runLoop() const {
  return state_->loop;
}

void DispatchQueue::async(Task task) {
  if (state_->loop) return state_->loop->post(std::move(task));
  DispatchWorkerPool::shared().post(state_->level, [this, task = std::move(task)] {
    CurrentQueueScope scope(this);  // global queues live for the whole process
    task();
  });
}

void DispatchQueue::sync(const Task& task) {
  if (isConcurrent() || isCurrent() || ownsCallingThread()) {
    CurrentQueueScope scope(this);
    task();
    return;
  }
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  async([&] {
    task();
    std::lock_guard lock(mutex);
    done = true;
    finished.notify_one();
  });
  std::unique_lock lock(mutex);
  finished.wait(lock, [&] { return done; });
}

void DispatchQueue::after(double delaySeconds, Task task) {
  if (state_->kind == QueueKind::Main) {
    state_->loop->postAfterDetached(delaySeconds, std::move(task));
  } else if (state_->loop) {
    state_->loop->postAfterDetached(
        delaySeconds, [self = shared_from_this(), task = std::move(task)] { task(); });
  } else {
    timerQueue()->after(delaySeconds,
                        [this, task = std::move(task)]() mutable { async(std::move(task)); });
  }
}

const DispatchQueue* DispatchQueue::current() {
  if (currentQueue) return currentQueue;
  return onMainThread() ? main().get() : nullptr;
}

bool DispatchQueue::isCurrent() const {
  return current() == this;
}

bool DispatchQueue::ownsCallingThread() const {
  // The queue's own thread is busy with the caller, so running inline cannot break its order.
  if (state_->kind == QueueKind::Main) return onMainThread();
  return state_->kind == QueueKind::Serial && state_->worker.get_id() == std::this_thread::get_id();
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
