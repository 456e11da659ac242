#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/RegularExpression.h"

// A compiled pattern of an app rule, matched against whole URL texts.
class VSHRegularExpressionDelegate {
 public:
  virtual ~VSHRegularExpressionDelegate() = default;
  virtual std::size_t numberOfMatchesInString(std::string_view text) const = 0;
  // Every match replaced by the template ("$n" inserts group n).
  virtual std::string stringByReplacingMatchesInString(
      std::string_view text, std::string_view replacementTemplate) const = 0;
  virtual std::vector<platform::RegularExpression::Match> matchesInString(
      std::string_view text) const = 0;
};
