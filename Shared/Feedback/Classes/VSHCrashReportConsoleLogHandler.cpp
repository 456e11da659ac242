/*
 * Prints every report and then sets it handled; for a report the controller observes, that deletes
 * its stored files.
 */
#include "Shared/Feedback/Classes/VSHCrashReportConsoleLogHandler.h"

#include "toolbox/VXTLogger.h"

void VSHCrashReportConsoleLogHandler::handleCrashReportData(
    const std::vector<std::shared_ptr<VSHCrashReportData>>& reports) {
  for (const auto& report : reports) {
    VXTLogger::sharedLogger()->logFuncInfo(__func__, "\n%@\n", report->stringValue());
    report->setReportStatus(VSHCrashReportData::kStatusHandled);
  }
}
