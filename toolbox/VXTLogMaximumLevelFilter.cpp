/*
 * Turns a maximum into the set of levels that the base class filter is built with.
 */
#include "toolbox/VXTLogMaximumLevelFilter.h"

std::shared_ptr<VXTLogMaximumLevelFilter> VXTLogMaximumLevelFilter::create(
    VXTLoggerLevel maximumLevel) {
  // The set is tested before construction, so a bad maximum gives null.
  if (!isValidLevelSet(levelsTo(maximumLevel))) return nullptr;
  return std::make_shared<VXTLogMaximumLevelFilter>(maximumLevel);
}

VXTLogMaximumLevelFilter::VXTLogMaximumLevelFilter(VXTLoggerLevel maximumLevel)
    : VXTLogAllowedLevelFilter(levelsTo(maximumLevel)) {}

std::set<VXTLoggerLevel> VXTLogMaximumLevelFilter::levelsTo(VXTLoggerLevel maximumLevel) {
  return levelRange(0, maximumLevel);
}
