#pragma once

#include "toolbox/VXTLogFilter.h"

// Drops debug lines, and info lines unless verbose logging is on: the environment variable
// "VXTVerboseLogging" decides when it is set, else the stored user setting of that name.
class VXTLogLevelFilter : public VXTLogFilter {
 public:
  bool filterAllowsMessage(const std::string& message, VXTLoggerLevel level) const override;
};
