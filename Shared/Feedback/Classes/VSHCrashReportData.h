#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One crash report: the signal or uncaught exception, its call stack, the log lines around it,
// the app's name and version, the crash date and the names of its files. A handler marks the
// report with a status when it is done with it; the crash-report controller watches the first
// status set after loading and deletes the files on kStatusHandled.
class VSHCrashReportData {
 public:
  static constexpr std::int32_t kStatusNotHandled = 0;
  static constexpr std::int32_t kStatusHandled = 1;
  static constexpr std::int32_t kStatusHandledWithoutSuccess = 2;

  struct Exception {
    std::string name;
    std::string reason;
    bool operator==(const Exception&) const = default;
  };
  using StatusObserver = std::function<void(VSHCrashReportData& report)>;

  VSHCrashReportData(std::int32_t signal, std::vector<std::string> callStack);
  VSHCrashReportData(Exception exception, std::vector<std::string> callStack);
  VSHCrashReportData(const VSHCrashReportData&) = delete;
  VSHCrashReportData& operator=(const VSHCrashReportData&) = delete;

  // 0 for an exception.
  std::int32_t signal() const { return signal_; }
  const std::optional<Exception>& exception() const { return exception_; }
  const std::vector<std::string>& callStack() const { return callStack_; }
  const std::optional<std::vector<std::string>>& logs() const { return logs_; }
  void setLogs(std::optional<std::vector<std::string>> logs) { logs_ = std::move(logs); }
  const std::string& appName() const { return appName_; }
  void setAppName(std::string name) { appName_ = std::move(name); }
  const std::string& appVersion() const { return appVersion_; }
  void setAppVersion(std::string version) { appVersion_ = std::move(version); }
  // Seconds since 1970.
  std::optional<double> crashDate() const { return crashDate_; }
  void setCrashDate(std::optional<double> date) { crashDate_ = date; }

  std::int32_t reportStatus() const;
  // Tells the observer, if one watches, and ends its watch.
  void setReportStatus(std::int32_t status);
  // One observer at a time; it is told of the next status set only.
  void observeStatus(StatusObserver observer);
  void stopObservingStatus();
  bool isStatusObserved() const;

  void addReportFile(std::string name) { files_.push_back(std::move(name)); }
  const std::vector<std::string>& getAllReportFiles() const { return files_; }

  // The report as text for people (log, mail attachment).
  std::string stringValue() const;

  // The machine's hardware name; empty when the system gives none.
  static std::string platform();
  static std::string signalName(std::int32_t signal);

 private:
  std::int32_t signal_ = 0;
  std::optional<Exception> exception_;
  std::vector<std::string> callStack_;
  std::optional<std::vector<std::string>> logs_;
  std::string appName_;
  std::string appVersion_;
  std::optional<double> crashDate_;
  std::vector<std::string> files_;
  mutable std::mutex statusMutex_;
  std::int32_t reportStatus_ = kStatusNotHandled;
  StatusObserver observer_;
};
