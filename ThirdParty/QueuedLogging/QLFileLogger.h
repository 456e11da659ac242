#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "ThirdParty/QueuedLogging/QLAbstractLogger.h"

class QLLogFileInfo;
class QLLogFileManager;
namespace platform {
class AppendOnlyFile;
class DispatchSource;
}  // namespace platform

// Writes each record as a line to the current file of a directory of rolling log files. The
// current file is rolled (closed and marked archived) once it reaches maximumFileSize() bytes
// (1 MiB at first) or rollingFrequency() seconds of age (one day at first); the next record
// opens a new one. At start the newest file is written on when it is neither archived, too
// large nor too old. The age check runs on a timer of the logger's own queue.
//
// The limits and rollLogFile() may be used from anywhere: off the logger's queue they pass
// through the logging queue, in order with the records, and then run on the logger's queue.
// The other calls belong to the logger's queue.
class QLFileLogger final : public QLAbstractLogger {
 public:
  static constexpr uint64_t kDefaultMaximumFileSize = 1024 * 1024;
  static constexpr double kDefaultRollingFrequency = 60 * 60 * 24;

  // A null manager: a QLLogFileManagerDefault for the default directory.
  static std::shared_ptr<QLFileLogger> create(std::shared_ptr<QLLogFileManager> manager = nullptr);
  ~QLFileLogger() override;

  const std::shared_ptr<QLLogFileManager>& logFileManager() const { return logFileManager_; }

  uint64_t maximumFileSize();
  void setMaximumFileSize(uint64_t maximumFileSize);
  double rollingFrequency();
  void setRollingFrequency(double rollingFrequency);
  // Rolls the current file after the records queued so far.
  void rollLogFile();

  // On the logger's queue.
  void rollLogFileNow();
  std::shared_ptr<QLLogFileInfo> currentLogFileInfo();
  platform::AppendOnlyFile* currentLogFileHandle();
  void logMessage(const std::shared_ptr<const QLLogMessage>& message) override;

  class PassKey {
    friend class QLFileLogger;
    PassKey() = default;
  };
  QLFileLogger(PassKey, std::shared_ptr<QLLogFileManager> manager);

 private:
  // At once on the logger's queue; otherwise queued on the logging queue, which then runs it
  // on the logger's queue.
  void onLoggerQueue(std::function<void(QLFileLogger&)> work);
  template <class T>
  T readOnLoggingQueue(const std::atomic<T>& value);

  void scheduleTimerToRollLogFileDueToAge();
  void maybeRollLogFileDueToAge();
  void maybeRollLogFileDueToSize();
  void cancelRollingTimer();

  const std::shared_ptr<QLLogFileManager> logFileManager_;
  std::atomic<uint64_t> maximumFileSize_{kDefaultMaximumFileSize};
  std::atomic<double> rollingFrequency_{kDefaultRollingFrequency};
  std::shared_ptr<QLLogFileInfo> currentLogFileInfo_;
  std::unique_ptr<platform::AppendOnlyFile> currentLogFileHandle_;
  std::shared_ptr<platform::DispatchSource> rollingTimer_;
};
