#include "toolbox/VXTArrayCompositeLogWriter.h"

VXTArrayCompositeLogWriter::VXTArrayCompositeLogWriter(
    std::vector<std::shared_ptr<VXTLogWriter>> writers)
    : writers_(std::move(writers)) {}

void VXTArrayCompositeLogWriter::logMessage(const std::string& message, VXTLoggerLevel level) {
  // Held across the members so that every member sees the lines in the same order.
  std::lock_guard lock(mutex_);
  for (const auto& writer : writers_) {
    if (writer) writer->logMessage(message, level);
  }
}
