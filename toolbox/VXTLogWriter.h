#pragma once

#include <string>

#include "toolbox/VXTLoggerLevel.h"

// Puts a finished log line somewhere.
class VXTLogWriter {
 public:
  virtual ~VXTLogWriter() = default;
  virtual void logMessage(const std::string& message, VXTLoggerLevel level) = 0;
};
