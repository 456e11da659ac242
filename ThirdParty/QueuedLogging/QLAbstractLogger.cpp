/*
 * Gives each logger its own serial queue and a replaceable formatter. Calls on the logger's queue
 * reach the formatter directly; others go through the shared logging queue.
 */
#include "ThirdParty/QueuedLogging/QLAbstractLogger.h"

#include "ThirdParty/QueuedLogging/QLLog.h"
#include "platform/core/DispatchQueue.h"

// The queue's label is read from the member loggerName_, which is declared and filled first; the
// parameter has been moved from by then.
QLAbstractLogger::QLAbstractLogger(std::string loggerName,
                                   std::shared_ptr<QLLogFormatter> formatter)
    : loggerName_(std::move(loggerName)),
      loggerQueue_(platform::DispatchQueue::createSerial(loggerName_)),
      formatter_(std::move(formatter)) {}

QLAbstractLogger::~QLAbstractLogger() = default;

void QLAbstractLogger::logMessage(const std::shared_ptr<const QLLogMessage>&) {}

std::shared_ptr<QLLogFormatter> QLAbstractLogger::logFormatter() {
  // Work on the logging queue may itself be waiting for this logger's queue, so waiting for it
  // from here could deadlock.
  if (isOnLoggerQueue()) return formatter_.load();
  std::shared_ptr<QLLogFormatter> formatter;
  QLLog::loggingQueue()->sync([&] { formatter = formatter_.load(); });
  return formatter;
}

void QLAbstractLogger::setLogFormatter(std::shared_ptr<QLLogFormatter> formatter) {
  if (isOnLoggerQueue()) {
    formatter_.store(std::move(formatter));
    return;
  }
  // The captured pointer keeps the logger alive until the change is made.
  QLLog::loggingQueue()->async([self = shared_from_this(), formatter = std::move(formatter)] {
    self->formatter_.store(formatter);
  });
}

std::shared_ptr<platform::DispatchQueue> QLAbstractLogger::loggerQueue() {
  return loggerQueue_;
}

std::optional<std::string> QLAbstractLogger::loggerName() const {
  return loggerName_;
}

bool QLAbstractLogger::isOnLoggerQueue() const {
  return loggerQueue_->isCurrent();
}
