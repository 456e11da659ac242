#pragma once

#include "toolbox/VXTLogAllowedLevelFilter.h"

// Lets through the levels from a minimum to 4.
class VXTLogMininumLevelFilter : public VXTLogAllowedLevelFilter {
 public:
  // Null when no level from minimum to 4 remains.
  static std::shared_ptr<VXTLogMininumLevelFilter> create(VXTLoggerLevel minimumLevel);

  // minimumLevel must leave at least one level (see create).
  explicit VXTLogMininumLevelFilter(VXTLoggerLevel minimumLevel);

 private:
  static std::set<VXTLoggerLevel> levelsFrom(VXTLoggerLevel minimumLevel);
};
