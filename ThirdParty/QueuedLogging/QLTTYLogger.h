#pragma once

#include <memory>
#include <string>

#include "ThirdParty/QueuedLogging/QLAbstractLogger.h"

namespace platform {
class DateFormatter;
}

// Writes each record as one line to standard error, when standard error is a terminal (as it
// was when the logger was made); silent otherwise. A record the formatter leaves as it is gets
// the prefix "yyyy-MM-dd HH:mm:ss:SSS process[pid:thread] ". One logger per process.
class QLTTYLogger final : public QLAbstractLogger {
 public:
  static std::shared_ptr<QLTTYLogger> sharedInstance();

  void logMessage(const std::shared_ptr<const QLLogMessage>& message) override;

  class PassKey {
    friend class QLTTYLogger;
    PassKey() = default;
  };
  explicit QLTTYLogger(PassKey);
  ~QLTTYLogger() override;

 private:
  const bool isaTTY_;
  std::unique_ptr<platform::DateFormatter> dateFormatter_;
  std::string app_;
  std::string pid_;
};
