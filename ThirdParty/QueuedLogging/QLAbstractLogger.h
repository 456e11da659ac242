#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "ThirdParty/QueuedLogging/QLLogger.h"

// The base of the loggers here: a serial queue of its own, labelled with the logger's name,
// and a formatter (none at first). On the logger's queue the formatter is read and set at
// once; from anywhere else the read waits on the logging queue and the change is queued
// there, so it never lands in the middle of a record.
class QLAbstractLogger : public QLLogger, public std::enable_shared_from_this<QLAbstractLogger> {
 public:
  ~QLAbstractLogger() override;

  void logMessage(const std::shared_ptr<const QLLogMessage>& message) override;
  std::shared_ptr<QLLogFormatter> logFormatter() override;
  void setLogFormatter(std::shared_ptr<QLLogFormatter> formatter) override;
  std::shared_ptr<platform::DispatchQueue> loggerQueue() override;
  std::optional<std::string> loggerName() const override;

 protected:
  explicit QLAbstractLogger(std::string loggerName = "QLAbstractLogger",
                            std::shared_ptr<QLLogFormatter> formatter = nullptr);

  bool isOnLoggerQueue() const;
  // The formatter as held now; for the logger's own queue.
  std::shared_ptr<QLLogFormatter> currentFormatter() const { return formatter_.load(); }

 private:
  const std::string loggerName_;
  const std::shared_ptr<platform::DispatchQueue> loggerQueue_;
  std::atomic<std::shared_ptr<QLLogFormatter>> formatter_;
};
