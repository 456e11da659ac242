#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "ThirdParty/QueuedLogging/QLLogFileManager.h"

// Log files "log-XXXXXX.txt" (six upper-case hexadecimal digits) in one directory, by default
// "Logs" in the user's documents directory. The directory is made (mode 0700) whenever it is
// asked for and missing; files are made with mode 0600. At most maximumNumberOfLogFiles()
// archived files (5 at first) are kept beside the one being written: the oldest go whenever a
// file is made, and when the maximum changes (then on the logging queue).
class QLLogFileManagerDefault final : public QLLogFileManager,
                                      public std::enable_shared_from_this<QLLogFileManagerDefault> {
 public:
  // logsDirectory: empty for the default directory.
  static std::shared_ptr<QLLogFileManagerDefault> create(
      const std::optional<std::string>& logsDirectory = std::nullopt);
  static std::string defaultLogsDirectory();
  // Begins with "log-", has at least 10 characters, and characters 5 to 10 are hexadecimal
  // digits (upper case); any extension.
  static bool isLogFile(const std::string& fileName);
  // The first 6 characters of a new UUID's text.
  static std::string generateShortUUID();

  std::string logsDirectory() override;
  std::vector<std::string> unsortedLogFilePaths() override;
  std::vector<std::string> unsortedLogFileNames() override;
  std::vector<std::shared_ptr<QLLogFileInfo>> unsortedLogFileInfos() override;
  std::vector<std::string> sortedLogFilePaths() override;
  std::vector<std::string> sortedLogFileNames() override;
  std::vector<std::shared_ptr<QLLogFileInfo>> sortedLogFileInfos() override;
  std::optional<std::string> createNewLogFile() override;
  uint32_t maximumNumberOfLogFiles() const override;
  void setMaximumNumberOfLogFiles(uint32_t maximum) override;

  void deleteOldLogFiles();

  class PassKey {
    friend class QLLogFileManagerDefault;
    PassKey() = default;
  };
  QLLogFileManagerDefault(PassKey, std::string logsDirectory);

 private:
  const std::string logsDirectory_;
  std::atomic<uint32_t> maximumNumberOfLogFiles_{5};
};
