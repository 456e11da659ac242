#pragma once

#include "Shared/Feedback/Classes/VSHCrashReportHandlerProtocol.h"

// Writes each report to the log at info level and marks it handled.
class VSHCrashReportConsoleLogHandler : public VSHCrashReportHandlerProtocol {
 public:
  void handleCrashReportData(
      const std::vector<std::shared_ptr<VSHCrashReportData>>& reports) override;
};
