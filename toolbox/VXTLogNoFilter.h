#pragma once

#include "toolbox/VXTLogFilter.h"

// Lets every line through.
class VXTLogNoFilter : public VXTLogFilter {
 public:
  bool filterAllowsMessage(const std::string& message, VXTLoggerLevel level) const override;
};
