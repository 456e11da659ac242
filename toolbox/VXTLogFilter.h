#pragma once

#include <string>

#include "toolbox/VXTLoggerLevel.h"

// Decides from a line and its level whether the line is written.
class VXTLogFilter {
 public:
  virtual ~VXTLogFilter() = default;
  virtual bool filterAllowsMessage(const std::string& message, VXTLoggerLevel level) const = 0;
};
