#pragma once

#include <memory>
#include <string_view>

#include "app-interop/VSHRegularExpressionDelegate.h"

// Makes the compiled patterns of app rules.
class VSHFactoryDelegate {
 public:
  virtual ~VSHFactoryDelegate() = default;
  // Options are platform::RegularExpression::Option bits; null when the pattern does not compile.
  virtual std::shared_ptr<VSHRegularExpressionDelegate> newRegularExpression(
      std::string_view pattern, unsigned options) = 0;
};
