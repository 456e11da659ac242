#pragma once

#include <cstdint>
#include <memory>

#include "ThirdParty/QueuedLogging/QLAbstractLogger.h"

// Writes each record to the system's journal, with a priority that follows the source's level
// mask; to the program's own system log (platform::SystemLog) where no journal answers. One
// logger per process.
class QLASLLogger final : public QLAbstractLogger {
 public:
  static std::shared_ptr<QLASLLogger> sharedInstance();
  // The system-log priority for a source's level mask: 1 critical (2), 2 error (3), 3 warning
  // (4), anything else notice (5).
  static int priorityForLogLevel(int32_t logLevel);

  void logMessage(const std::shared_ptr<const QLLogMessage>& message) override;

  class PassKey {
    friend class QLASLLogger;
    PassKey() = default;
  };
  explicit QLASLLogger(PassKey);
};
