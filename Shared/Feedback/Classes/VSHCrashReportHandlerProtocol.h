#pragma once

#include <memory>
#include <vector>

#include "Shared/Feedback/Classes/VSHCrashReportData.h"

// Receives crash reports to send or show; sets each report's status when done with it.
class VSHCrashReportHandlerProtocol {
 public:
  virtual ~VSHCrashReportHandlerProtocol() = default;
  virtual void handleCrashReportData(
      const std::vector<std::shared_ptr<VSHCrashReportData>>& reports) = 0;
};
