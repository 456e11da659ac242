#pragma once

#include <any>
#include <optional>
#include <string>

// One entry of an LMMemoryCache; touched only under its cache's lock. Dates are seconds since
// 1970 on the shared clock.
class LMMemoryCacheInfo {
 public:
  explicit LMMemoryCacheInfo(std::string name) : name(std::move(name)) {}

  // An entry expires at the very instant of its expiration date; none never expires.
  bool hasExpired() const;
  std::string description() const;

  const std::string name;
  std::any object;
  std::optional<double> expirationDate;
  double lastAccessTime = 0;
};
