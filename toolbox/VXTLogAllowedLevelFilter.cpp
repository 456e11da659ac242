/*
 * Passes a message by its level alone: filterAllowsMessage looks the level up in a set fixed at
 * construction. create turns a missing or invalid set into null, whereas the constructor that
 * takes a set asserts that it is valid. levelRange builds such sets from two ends.
 */
#include "toolbox/VXTLogAllowedLevelFilter.h"

#include <algorithm>

#include "platform/core/Assert.h"

namespace {

constexpr VXTLoggerLevel kLowestLevel = 0;
constexpr VXTLoggerLevel kHighestLevel = kVXTLoggerLevelAssert;

}  // namespace

std::shared_ptr<VXTLogAllowedLevelFilter> VXTLogAllowedLevelFilter::create(
    const std::optional<std::set<VXTLoggerLevel>>& allowedLevels) {
  if (!allowedLevels || !isValidLevelSet(*allowedLevels)) return nullptr;
  return std::make_shared<VXTLogAllowedLevelFilter>(*allowedLevels);
}

VXTLogAllowedLevelFilter::VXTLogAllowedLevelFilter()
    : allowedLevels_(levelRange(kLowestLevel, kHighestLevel)) {}

VXTLogAllowedLevelFilter::VXTLogAllowedLevelFilter(std::set<VXTLoggerLevel> levels)
    : allowedLevels_(std::move(levels)) {
  PLATFORM_ASSERT(isValidLevelSet(allowedLevels_), "invalid set of log levels");
}

bool VXTLogAllowedLevelFilter::isValidLevelSet(const std::set<VXTLoggerLevel>& levels) {
  // The set is sorted, so its last element is the highest level and settles the check.
  return !levels.empty() && *levels.begin() <= kHighestLevel && *levels.rbegin() <= kHighestLevel;
}

std::set<VXTLoggerLevel> VXTLogAllowedLevelFilter::levelRange(VXTLoggerLevel first,
                                                              VXTLoggerLevel last) {
  // Levels below 0 are never logged, and one level above the highest is enough to make the
  // set invalid, so the range is bounded whatever the arguments.
  std::set<VXTLoggerLevel> levels;
  // levelRange(3, 9) gives 3, 4 and 5 and so is invalid; levelRange(-2, 1) gives 0 and 1; a first
  // above last gives an empty set.
  const VXTLoggerLevel end = std::min(last, kHighestLevel + 1);
  for (VXTLoggerLevel level = std::max(first, kLowestLevel); level <= end; ++level)
    levels.insert(level);
  return levels;
}

bool VXTLogAllowedLevelFilter::filterAllowsMessage(const std::string& /*message*/,
                                                   VXTLoggerLevel level) const {
  return allowedLevels_.contains(level);
}
