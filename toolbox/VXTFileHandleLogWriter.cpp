#include "toolbox/VXTFileHandleLogWriter.h"

std::shared_ptr<VXTFileHandleLogWriter> VXTFileHandleLogWriter::standardOutputWriter() {
  static const auto writer =
      std::make_shared<VXTFileHandleLogWriter>(platform::FileHandle::standardOutput());
  return writer;
}

std::shared_ptr<VXTFileHandleLogWriter> VXTFileHandleLogWriter::standardErrorWriter() {
  static const auto writer =
      std::make_shared<VXTFileHandleLogWriter>(platform::FileHandle::standardError());
  return writer;
}

std::shared_ptr<VXTFileHandleLogWriter> VXTFileHandleLogWriter::fileHandleForLoggingAtPath(
    const std::optional<std::string>& path, mode_t mode) {
  if (!path || path->empty()) return nullptr;
  auto fileHandle = platform::FileHandle::openForAppending(*path, mode);
  if (!fileHandle) return nullptr;
  return std::make_shared<VXTFileHandleLogWriter>(std::move(fileHandle));
}

VXTFileHandleLogWriter::VXTFileHandleLogWriter(std::shared_ptr<platform::FileHandle> fileHandle)
    : fileHandle_(std::move(fileHandle)) {}

void VXTFileHandleLogWriter::logMessage(const std::string& message, VXTLoggerLevel /*level*/) {
  // One write per line, so other processes appending to the same file don't split it either.
  std::lock_guard lock(mutex_);
  line_.assign(message).push_back('\n');
  fileHandle_->writeAll(line_);
  // A rare long line does not keep its memory for good.
  if (line_.capacity() > 4096) std::string().swap(line_);
}
