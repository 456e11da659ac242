/*
 * Carries each record through a counting semaphore and the serial logging queue to the queue of
 * every registered logger, and holds the logging queue until all of them have handled it. One
 * record is thus finished before the next begins, and adding, removing and flushing loggers take
 * their turn between records. The table of per-class levels is separate: a mutex guards it and its
 * calls run at once on the caller's thread. Both live in one shared state that is made on first
 * use.
 */
#include "ThirdParty/QueuedLogging/QLLog.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "ThirdParty/QueuedLogging/QLLogger.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadIdentity.h"

using platform::DispatchQueue;

namespace {

// The queue is settled when the logger is added and kept beside it, so delivery and flushing use
// the same one throughout.
struct LoggerNode {
  std::shared_ptr<QLLogger> logger;
  std::shared_ptr<DispatchQueue> queue;
};

// Plain functions stand in for the class's static calls, so one map can hold classes of unrelated
// types.
struct LevelAccess {
  std::function<int()> getter;
  std::function<void(int)> setter;
};

// The process-wide state, made on first use. The logger list is touched only on the logging
// queue.
struct LogState {
  LogState()
      : inFlight(QLLog::kMaxMessagesInFlight),
        processorCount(platform::processorCount()),
        queue(DispatchQueue::createSerial("queued.logging")) {
    // At termination flushLog() waits behind the records already queued, then has every logger
    // flush.
    willTerminate = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationWillTerminateNotification,
        [](const platform::Notification&) { QLLog::flushLog(); });
  }
  // Records still queued at exit are delivered before the rest goes.
  ~LogState() {
    queue->sync([] {});
  }
  LogState(const LogState&) = delete;
  LogState& operator=(const LogState&) = delete;

  // Guards classes alone; the logger list needs no lock because it stays on the logging queue.
  std::mutex classesMutex;
  std::map<std::string, LevelAccess> classes;
  platform::NotificationToken willTerminate;
  std::vector<LoggerNode> loggers;  // the most recently added first
  platform::DispatchGroup group;
  // One slot per record, taken in queueLogMessage() and given back at the end of lt_log(). A path
  // that took a slot without returning it would lower the limit for good.
  platform::DispatchSemaphore inFlight;
  const unsigned processorCount;
  const std::shared_ptr<DispatchQueue> queue;
};

LogState& state() {
  // Never destroyed: records may still be on their way while the process exits, and the
  // queues they travel on may go before any static of ours would.
  static LogState& shared = *std::make_unique<LogState>().release();
  return shared;
}

void lt_log(const std::shared_ptr<const QLLogMessage>& message) {
  auto& s = state();
  // With a single processor the loggers take the record one after another. sync() returns only
  // when the work is done, so the lambda may borrow its variables by reference; the parallel
  // branch has to copy its pointers.
  if (s.processorCount < 2) {
    for (const auto& node : s.loggers) node.queue->sync([&] { node.logger->logMessage(message); });
  } else {
    for (const auto& node : s.loggers)
      s.group.async(node.queue, [logger = node.logger, message] { logger->logMessage(message); });
    // The slowest logger sets the pace here. Without this wait a synchronous caller would return
    // before its record was handled.
    s.group.wait();
  }
  s.inFlight.signal();
}

// Runs on the logging queue, so records queued before the call to addLogger() don't reach the new
// logger. A logger without a queue of its own gets a serial one named after it.
void lt_addLogger(std::shared_ptr<QLLogger> logger) {
  auto queue = logger->loggerQueue();
  if (!queue) queue = DispatchQueue::createSerial(logger->loggerName().value_or(""));
  auto& loggers = state().loggers;
  loggers.insert(loggers.begin(), {logger, std::move(queue)});
  logger->didAddLogger();
}

void lt_removeLogger(const std::shared_ptr<QLLogger>& logger) {
  logger->willRemoveLogger();
  auto& loggers = state().loggers;
  const auto it = std::find_if(loggers.begin(), loggers.end(),
                               [&](const LoggerNode& node) { return node.logger == logger; });
  if (it != loggers.end()) loggers.erase(it);
}

// Every logger is told while the whole list still stands; only then is it emptied.
void lt_removeAllLoggers() {
  auto& loggers = state().loggers;
  for (const auto& node : loggers) node.logger->willRemoveLogger();
  loggers.clear();
}

// Earlier records have already been handled when this runs, because lt_log() waits for its
// deliveries. The flushes therefore cover everything queued before them.
void lt_flush() {
  auto& s = state();
  for (const auto& node : s.loggers)
    s.group.async(node.queue, [logger = node.logger] { logger->flush(); });
  s.group.wait();
}

}  // namespace

std::shared_ptr<DispatchQueue> QLLog::loggingQueue() {
  return state().queue;
}

void QLLog::addLogger(std::shared_ptr<QLLogger> logger) {
  if (!logger) return;
  loggingQueue()->async([logger = std::move(logger)] { lt_addLogger(logger); });
}

void QLLog::removeLogger(const std::shared_ptr<QLLogger>& logger) {
  if (!logger) return;
  loggingQueue()->async([logger] { lt_removeLogger(logger); });
}

void QLLog::removeAllLoggers() {
  loggingQueue()->async([] { lt_removeAllLoggers(); });
}

// The slot is taken before queueing, so the caller itself is held back when loggers fall behind:
// with 1000 records in flight, the next call blocks here until one lt_log() ends.
void QLLog::queueLogMessage(std::shared_ptr<const QLLogMessage> message, bool asynchronously) {
  auto& s = state();
  s.inFlight.wait();
  if (asynchronously)
    s.queue->async([message = std::move(message)] { lt_log(message); });
  else
    s.queue->sync([&] { lt_log(message); });
}

void QLLog::flushLog() {
  loggingQueue()->sync([] { lt_flush(); });
}

std::vector<std::string> QLLog::registeredClassNames() {
  auto& s = state();
  std::lock_guard lock(s.classesMutex);
  std::vector<std::string> names;
  for (const auto& [name, access] : s.classes) names.push_back(name);
  return names;
}

int QLLog::logLevelForClassWithName(const std::string& name) {
  auto& s = state();
  std::unique_lock lock(s.classesMutex);
  const auto it = s.classes.find(name);
  if (it == s.classes.end()) return -1;
  // The getter is copied and the lock released before the call, so a class whose ddLogLevel()
  // comes back to this table does not deadlock on the mutex. The setter below is treated alike.
  const auto getter = it->second.getter;
  lock.unlock();
  return getter();
}

void QLLog::setLogLevelForClassWithName(int level, const std::string& name) {
  auto& s = state();
  std::unique_lock lock(s.classesMutex);
  const auto it = s.classes.find(name);
  if (it == s.classes.end()) return;
  const auto setter = it->second.setter;
  lock.unlock();
  setter(level);
}

// Registering a name again replaces its earlier pair of functions.
void QLLog::registerClassNamed(std::string name, std::function<int()> getter,
                               std::function<void(int)> setter) {
  auto& s = state();
  std::lock_guard lock(s.classesMutex);
  s.classes[std::move(name)] = {std::move(getter), std::move(setter)};
}
