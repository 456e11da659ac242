#pragma once

#include "toolbox/VXTLogAllowedLevelFilter.h"

// Lets through the levels from 0 to a maximum.
class VXTLogMaximumLevelFilter : public VXTLogAllowedLevelFilter {
 public:
  // Null when the maximum is 5 or more, or below 0.
  static std::shared_ptr<VXTLogMaximumLevelFilter> create(VXTLoggerLevel maximumLevel);

  // maximumLevel must be valid (see create).
  explicit VXTLogMaximumLevelFilter(VXTLoggerLevel maximumLevel);

 private:
  static std::set<VXTLoggerLevel> levelsTo(VXTLoggerLevel maximumLevel);
};
