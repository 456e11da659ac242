#pragma once

#include <memory>
#include <optional>
#include <set>

#include "toolbox/VXTLogFilter.h"

// Lets through the lines whose level is in a set of levels between 0 and 4.
class VXTLogAllowedLevelFilter : public VXTLogFilter {
 public:
  // Null when the set is missing or empty, its lowest level is above 4 or its highest is 5 or
  // more.
  static std::shared_ptr<VXTLogAllowedLevelFilter> create(
      const std::optional<std::set<VXTLoggerLevel>>& allowedLevels);

  // Allows levels 0 to 4.
  VXTLogAllowedLevelFilter();
  // levels must be valid (see create).
  explicit VXTLogAllowedLevelFilter(std::set<VXTLoggerLevel> levels);

  bool filterAllowsMessage(const std::string& message, VXTLoggerLevel level) const override;

 protected:
  static bool isValidLevelSet(const std::set<VXTLoggerLevel>& levels);
  // The levels first to last, both included.
  static std::set<VXTLoggerLevel> levelRange(VXTLoggerLevel first, VXTLoggerLevel last);

 private:
  const std::set<VXTLoggerLevel> allowedLevels_;
};
