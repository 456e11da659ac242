/*
 * Accepts a line whatever its text or level.
 */
#include "toolbox/VXTLogNoFilter.h"

bool VXTLogNoFilter::filterAllowsMessage(const std::string& /*message*/,
                                         VXTLoggerLevel /*level*/) const {
  return true;
}
