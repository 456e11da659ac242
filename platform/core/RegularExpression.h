#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A compiled regular expression in the platform's syntax (the ICU dialect: (?:...), \d, \S,
// look-around, inline flags), matched against UTF-8 text. Immutable; copies share the compiled
// form and may be used from any thread.
class RegularExpression {
 public:
  enum Option : unsigned { kCaseInsensitive = 1u };

  // One match: the whole match, then each capture group; a group that took no part is empty.
  struct Match {
    std::vector<std::optional<std::string>> groups;
  };

  // Empty when the pattern does not compile (or is not UTF-8).
  static std::optional<RegularExpression> compile(std::string_view pattern, unsigned options = 0);

  const std::string& pattern() const { return pattern_; }
  unsigned options() const { return options_; }

  std::size_t numberOfMatches(std::string_view text) const;
  std::vector<Match> matches(std::string_view text) const;
  // Every match replaced by the template, in which "$n" stands for group n and a backslash
  // takes the next character literally.
  std::string replacingMatches(std::string_view text, std::string_view replacementTemplate) const;
  // The text with "\" and "$" escaped, so that a template inserts it literally.
  static std::string escapedTemplate(std::string_view text);

 private:
  struct Compiled;
  RegularExpression(std::string pattern, unsigned options,
                    std::shared_ptr<const Compiled> compiled);

  std::string pattern_;
  unsigned options_ = 0;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace platform
