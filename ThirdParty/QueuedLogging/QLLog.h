#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "platform/core/Format.h"

class QLLogger;
namespace platform {
class DispatchQueue;
}

// A class whose log level can be read and set: it answers ddLogLevel() and ddSetLogLevel().
template <class T>
concept QLLevelledClass = requires(int level) {
  { T::ddLogLevel() } -> std::convertible_to<int>;
  T::ddSetLogLevel(level);
};

// The entry point of queued logging: hands every record to each registered logger. All its
// bookkeeping runs on one serial queue ("queued.logging"); each logger works on its own serial
// queue, all of them in parallel. At most 1000 records are in flight: a caller that would
// queue one more waits until a delivery ends. Every call may come from any thread, but
// synchronous logging and flushLog() must not be called from the logging queue or from a
// logger's queue.
class QLLog {
 public:
  static constexpr int kMaxMessagesInFlight = 1000;

  QLLog() = delete;

  static std::shared_ptr<platform::DispatchQueue> loggingQueue();

  // Registration takes effect on the logging queue; a null logger is ignored. The most
  // recently added logger is called first.
  static void addLogger(std::shared_ptr<QLLogger> logger);
  static void removeLogger(const std::shared_ptr<QLLogger>& logger);
  static void removeAllLoggers();

  // Synchronous queueing returns once every logger has handled the record.
  static void queueLogMessage(std::shared_ptr<const QLLogMessage> message, bool asynchronously);

  // Formats the text with printf-style conversions and "%@", then queues the record. Nothing
  // happens for a null format.
  template <class... Args>
  static void log(bool asynchronous, int32_t level, int32_t flag, int32_t context, const char* file,
                  const char* function, int32_t line, const char* format, const Args&... args) {
    if (!format) return;
    auto text = std::make_shared<const std::string>(platform::format(format, args...));
    queueLogMessage(std::make_shared<const QLLogMessage>(std::move(text), level, flag, context,
                                                         file, function, line),
                    asynchronous);
  }

  // Returns once every logger has flushed.
  static void flushLog();

  // Per-class levels. Classes take part by answering ddLogLevel()/ddSetLogLevel(); the ones
  // that want to be listed by name register under a name.
  template <class T>
  static constexpr bool isRegisteredClass() {
    return QLLevelledClass<T>;
  }
  template <class T>
  static int logLevelForClass() {
    if constexpr (QLLevelledClass<T>)
      return T::ddLogLevel();
    else
      return -1;
  }
  template <class T>
  static void setLogLevelForClass(int level) {
    if constexpr (QLLevelledClass<T>) T::ddSetLogLevel(level);
  }
  template <QLLevelledClass T>
  static void registerClass(std::string name) {
    registerClassNamed(
        std::move(name), [] { return static_cast<int>(T::ddLogLevel()); },
        [](int level) { T::ddSetLogLevel(level); });
  }
  static std::vector<std::string> registeredClassNames();
  // -1 for a name that is not registered.
  static int logLevelForClassWithName(const std::string& name);
  static void setLogLevelForClassWithName(int level, const std::string& name);

 private:
  static void registerClassNamed(std::string name, std::function<int()> getter,
                                 std::function<void(int)> setter);
};
