/*
 * Turns a minimum into the set of levels, up to assert, that the base class filter is built with.
 */
#include "toolbox/VXTLogMininumLevelFilter.h"

std::shared_ptr<VXTLogMininumLevelFilter> VXTLogMininumLevelFilter::create(
    VXTLoggerLevel minimumLevel) {
  // Tested before construction, so an empty set gives null.
  if (!isValidLevelSet(levelsFrom(minimumLevel))) return nullptr;
  return std::make_shared<VXTLogMininumLevelFilter>(minimumLevel);
}

VXTLogMininumLevelFilter::VXTLogMininumLevelFilter(VXTLoggerLevel minimumLevel)
    : VXTLogAllowedLevelFilter(levelsFrom(minimumLevel)) {}

std::set<VXTLoggerLevel> VXTLogMininumLevelFilter::levelsFrom(VXTLoggerLevel minimumLevel) {
  return levelRange(minimumLevel, kVXTLoggerLevelAssert);
}
