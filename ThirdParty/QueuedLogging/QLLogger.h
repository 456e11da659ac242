#pragma once

#include <memory>
#include <optional>
#include <string>

class QLLogFormatter;
class QLLogMessage;
namespace platform {
class DispatchQueue;
}

// A destination of log records, registered with QLLog. Every call that QLLog makes runs on the
// logger's own serial queue, except didAddLogger() and willRemoveLogger(), which run on the
// logging queue. The optional calls do nothing unless overridden.
class QLLogger {
 public:
  virtual ~QLLogger() = default;

  virtual void logMessage(const std::shared_ptr<const QLLogMessage>& message) = 0;
  virtual std::shared_ptr<QLLogFormatter> logFormatter() = 0;
  virtual void setLogFormatter(std::shared_ptr<QLLogFormatter> formatter) = 0;

  virtual void didAddLogger() {}
  virtual void willRemoveLogger() {}
  virtual void flush() {}
  // The queue the logger's work runs on; null: QLLog makes a serial queue for it.
  virtual std::shared_ptr<platform::DispatchQueue> loggerQueue() { return nullptr; }
  // Labels the queue QLLog makes; empty: an unnamed queue.
  virtual std::optional<std::string> loggerName() const { return std::nullopt; }
};
