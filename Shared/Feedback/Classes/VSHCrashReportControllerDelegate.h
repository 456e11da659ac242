#pragma once

// Told when the crash-report controller finds a crash of an earlier run of the app.
class VSHCrashReportControllerDelegate {
 public:
  virtual ~VSHCrashReportControllerDelegate() = default;
  virtual void appCrashed() = 0;
};
