/*
 * Wraps a compiled platform expression behind the interface that app rules match through;
 * counting, replacing and listing matches all go straight to it.
 */
#include "app-interop/VSHRegularExpression.h"

std::shared_ptr<VSHRegularExpression> VSHRegularExpression::create(std::string_view pattern,
                                                                   unsigned options) {
  auto expression = platform::RegularExpression::compile(pattern, options);
  // The compiled expression is moved into the new object. A pattern that fails to compile ends
  // here as null, so callers must test the result before matching.
  return expression ? std::make_shared<VSHRegularExpression>(std::move(*expression)) : nullptr;
}

std::size_t VSHRegularExpression::numberOfMatchesInString(std::string_view text) const {
  return expression_.numberOfMatches(text);
}

std::string VSHRegularExpression::stringByReplacingMatchesInString(
    std::string_view text, std::string_view replacementTemplate) const {
  return expression_.replacingMatches(text, replacementTemplate);
}

std::vector<platform::RegularExpression::Match> VSHRegularExpression::matchesInString(
    std::string_view text) const {
  return expression_.matches(text);
}
