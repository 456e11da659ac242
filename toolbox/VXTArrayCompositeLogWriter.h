#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "toolbox/VXTLogWriter.h"

// Passes every line, in list order, to each of its writers. Empty entries of the list are
// skipped.
class VXTArrayCompositeLogWriter : public VXTLogWriter {
 public:
  explicit VXTArrayCompositeLogWriter(std::vector<std::shared_ptr<VXTLogWriter>> writers);

  const std::vector<std::shared_ptr<VXTLogWriter>>& writers() const { return writers_; }

  void logMessage(const std::string& message, VXTLoggerLevel level) override;

 private:
  const std::vector<std::shared_ptr<VXTLogWriter>> writers_;
  std::mutex mutex_;
};
