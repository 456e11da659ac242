/*
 * Adapts a compiled platform expression to the interface used by app rules. Objects come from
 * create, which compiles first, so the matching methods have no failed-pattern case to handle.
 */
#pragma once

#include <memory>
#include <string>

#include "app-interop/VSHRegularExpressionDelegate.h"
#include "platform/core/RegularExpression.h"

// The platform's regular expression as an app rule's pattern.
class VSHRegularExpression final : public VSHRegularExpressionDelegate {
 public:
  // Null when the pattern does not compile.
  static std::shared_ptr<VSHRegularExpression> create(std::string_view pattern, unsigned options);
  // Public so that make_shared can reach it; it takes an expression that is already compiled.
  explicit VSHRegularExpression(platform::RegularExpression expression)
      : expression_(std::move(expression)) {}

  std::size_t numberOfMatchesInString(std::string_view text) const override;
  std::string stringByReplacingMatchesInString(std::string_view text,
                                               std::string_view replacementTemplate) const override;
  std::vector<platform::RegularExpression::Match> matchesInString(
      std::string_view text) const override;
  // The reference points into expression_ and must not outlive this object.
  const std::string& description() const { return expression_.pattern(); }

 private:
  platform::RegularExpression expression_;
};
