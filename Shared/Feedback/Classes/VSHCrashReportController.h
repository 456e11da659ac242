#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Shared/Feedback/Classes/VSHCrashReportControllerDelegate.h"
#include "Shared/Feedback/Classes/VSHCrashReportData.h"
#include "Shared/Feedback/Classes/VSHCrashReportHandlerProtocol.h"

namespace platform {
struct CrashRecord;
}

// Catches fatal signals and uncaught exceptions, keeps each crash as report files in a folder
// of the user's caches, loads them at a later launch as reports and hands them to the one
// registered handler. A report whose status becomes handled loses its files; any other status
// keeps them for the next launch.
//
// The crash itself is only written down raw (platform::CrashCapture); the report files are
// made from it at the next start() or load, which is also when the delegate is told and,
// with sendOnCrash or sendOnException, the reports are sent. Files that form no report are
// deleted at every load. Main thread.
class VSHCrashReportController : public std::enable_shared_from_this<VSHCrashReportController> {
 public:
  using ReportList = std::vector<std::shared_ptr<VSHCrashReportData>>;

  static constexpr const char* kReportsDirectoryName = "CrashReports";
  // Seconds from 1970 to 1 January 2001, the epoch of the report file names.
  static constexpr double kSecondsFrom1970To2001 = 978307200.0;

  // Made once; null for the rest of the run when the folder can't be found or made.
  static std::shared_ptr<VSHCrashReportController> sharedInstance();
  // "CrashReports" in the user's cache folder ($XDG_CACHE_HOME/kestrelbox, else under
  // $HOME/.cache); none when neither is set.
  static std::optional<std::filesystem::path> defaultReportsPath();
  // A controller whose reports live at the path (made, 0700, when missing), with the main
  // bundle's name and version; null, with the reason logged, when there is no path or the
  // folder can't be made.
  static std::shared_ptr<VSHCrashReportController> create(
      const std::optional<std::filesystem::path>& reportsPath);

  // The fatal signals caught: abort, bus error, floating-point error, illegal instruction,
  // segmentation fault and trap. A broken pipe is no crash and is left alone.
  static const std::vector<int>& caughtSignals();

  const std::string& appName() const { return appName_; }
  void setAppName(std::string name) { appName_ = std::move(name); }
  const std::string& appVersion() const { return appVersion_; }
  void setAppVersion(std::string version) { appVersion_ = std::move(version); }
  const std::filesystem::path& reportsPath() const { return reportsPath_; }

  bool sendOnCrash() const { return sendOnCrash_; }
  void setSendOnCrash(bool send) { sendOnCrash_ = send; }
  bool sendOnException() const { return sendOnException_; }
  void setSendOnException(bool send) { sendOnException_ = send; }
  bool attachLogs() const { return attachLogs_; }
  void setAttachLogs(bool attach) { attachLogs_ = attach; }
  // Seconds of system log before the crash to attach; 0 attaches the whole log.
  std::uint32_t logsInterval() const { return logsInterval_; }
  void setLogsInterval(std::uint32_t seconds) { logsInterval_ = seconds; }
  bool logOnSimulator() const { return logOnSimulator_; }
  void setLogOnSimulator(bool log) { logOnSimulator_ = log; }
  bool isRunning() const { return isRunning_; }

  std::shared_ptr<VSHCrashReportControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VSHCrashReportControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void registerHandler(std::shared_ptr<VSHCrashReportHandlerProtocol> handler);
  // Drops the handler only when it is the registered one.
  void unregisterHandler(const std::shared_ptr<VSHCrashReportHandlerProtocol>& handler);
  const std::shared_ptr<VSHCrashReportHandlerProtocol>& handler() const { return handler_; }

  // Makes reports of the crashes of earlier runs, then catches crashes of this one; false, with
  // the reason logged, when the capture can't start.
  bool start();
  // Stops catching, and stops watching the status of every report.
  void stop();

  // A copy of the stored reports, loaded on the first request.
  ReportList storedCrashReports();
  // Reads the folder afresh (see the class comment); none when it can't be listed.
  std::optional<ReportList> loadStoredCrashReports();
  void sendCrash(const std::shared_ptr<VSHCrashReportData>& report);
  void sendCrashes(const ReportList& reports);
  // Hands the stored reports, when there are any, to the handler.
  void sendStoredCrashReports();
  void sendCrash() { sendStoredCrashReports(); }
  // At info level; no status changes.
  void logCrash(const std::shared_ptr<VSHCrashReportData>& report);
  void logCrashes(const ReportList& reports);
  // Deletes every report file (not the running capture's own record) and forgets the list.
  void deleteStoredCrashReports();

  // The number as seconds since 1 January 2001, returned as seconds since 1970; 0 (or no
  // number) gives the present time.
  static double parseEpochDate(const std::string& text);
  // "T-V-K.crash": T the crash time in whole seconds since 2001, V the version, K the signal
  // number or "exc".
  static std::string reportFileName(double crashDate, const std::string& version,
                                    const std::string& kind);

  struct Private {};
  VSHCrashReportController(Private, std::filesystem::path reportsPath);
  ~VSHCrashReportController();
  VSHCrashReportController(const VSHCrashReportController&) = delete;
  VSHCrashReportController& operator=(const VSHCrashReportController&) = delete;

 private:
  struct Collected {
    bool signals = false;
    bool exceptions = false;
  };
  Collected collectCapturedCrashes();
  bool writeReportFiles(const platform::CrashRecord& record);
  std::vector<std::string> latestLogs(double crashDate) const;
  std::shared_ptr<VSHCrashReportData> loadReport(const std::string& fileName);
  void observe(const std::shared_ptr<VSHCrashReportData>& report);
  void stopObservingAll();
  void reportStatusChanged(VSHCrashReportData& report);
  static bool isCaptureRecord(const std::filesystem::path& path);
  static bool isLiveCapture(const std::filesystem::path& path);

  std::string appName_;
  std::string appVersion_;
  const std::filesystem::path reportsPath_;
  bool sendOnCrash_ = false;
  bool sendOnException_ = false;
  bool attachLogs_ = false;
  std::uint32_t logsInterval_ = 0;
  bool logOnSimulator_ = false;
  bool isRunning_ = false;
  std::weak_ptr<VSHCrashReportControllerDelegate> delegate_;
  std::shared_ptr<VSHCrashReportHandlerProtocol> handler_;
  std::optional<ReportList> storedReports_;
  ReportList observedReports_;
};
