#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLLogFileInfo;

// Names, creates, lists and prunes the log files of a directory for a file logger. The sorted
// lists run from the newest file to the oldest. The optional calls do nothing unless overridden.
class QLLogFileManager {
 public:
  virtual ~QLLogFileManager() = default;

  virtual std::string logsDirectory() = 0;
  virtual std::vector<std::string> unsortedLogFilePaths() = 0;
  virtual std::vector<std::string> unsortedLogFileNames() = 0;
  virtual std::vector<std::shared_ptr<QLLogFileInfo>> unsortedLogFileInfos() = 0;
  virtual std::vector<std::string> sortedLogFilePaths() = 0;
  virtual std::vector<std::string> sortedLogFileNames() = 0;
  virtual std::vector<std::shared_ptr<QLLogFileInfo>> sortedLogFileInfos() = 0;
  // The path of a new, empty log file; empty when none could be made.
  virtual std::optional<std::string> createNewLogFile() = 0;
  virtual uint32_t maximumNumberOfLogFiles() const = 0;
  virtual void setMaximumNumberOfLogFiles(uint32_t maximum) = 0;

  // A file found too large or too old at start-up was marked archived.
  virtual void didArchiveLogFile(const std::string& logFilePath) { (void)logFilePath; }
  // The file being written was rolled and marked archived.
  virtual void didRollAndArchiveLogFile(const std::string& logFilePath) { (void)logFilePath; }
};
