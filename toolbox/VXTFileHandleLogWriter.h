#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/FileHandle.h"
#include "toolbox/VXTLogWriter.h"

// Writes each line, with one newline, to an open file; whole lines never interleave.
class VXTFileHandleLogWriter : public VXTLogWriter {
 public:
  // The process-wide writers over standard output and standard error.
  static std::shared_ptr<VXTFileHandleLogWriter> standardOutputWriter();
  static std::shared_ptr<VXTFileHandleLogWriter> standardErrorWriter();
  // A writer appending to path, which is created with the permission bits mode when missing;
  // null when the path is missing or can't be opened.
  static std::shared_ptr<VXTFileHandleLogWriter> fileHandleForLoggingAtPath(
      const std::optional<std::string>& path, mode_t mode);

  explicit VXTFileHandleLogWriter(std::shared_ptr<platform::FileHandle> fileHandle);

  // The level is ignored.
  void logMessage(const std::string& message, VXTLoggerLevel level) override;

 private:
  const std::shared_ptr<platform::FileHandle> fileHandle_;
  std::mutex mutex_;
  std::string line_;  // the line with its newline, reused from line to line (guarded by mutex_)
};
