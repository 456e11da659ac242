/*
 * Puts ICU's regex engine behind UTF-8 strings. compile() builds one pattern held by a shared
 * pointer; each matching call converts its text to UTF-16, makes its own matcher from that pattern
 * and converts the results back, so calls share no matching state. ICU reports errors through a
 * status code, which is checked after the calls.
 */
#include "platform/core/RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "internal/IcuText.h"
#include "platform/core/Utf8.h"

namespace platform {

struct RegularExpression::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

}  // namespace

RegularExpression::RegularExpression(std::string pattern, unsigned options,
                                     std::shared_ptr<const Compiled> compiled)
    : pattern_(std::move(pattern)), options_(options), compiled_(std::move(compiled)) {}

std::optional<RegularExpression> RegularExpression::compile(std::string_view pattern,
                                                            unsigned options) {
  // ICU's conversion replaces malformed bytes with U+FFFD, which would compile a different
  // pattern, so the check comes first.
  if (!isValidUtf8(pattern)) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError{};
  // Other option bits do not reach ICU, though options() still returns them.
  const uint32_t flags = (options & kCaseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(fromUtf8(pattern), flags, parseError, status));
  if (U_FAILURE(status) || !compiled) return std::nullopt;
  auto shared = std::make_shared<Compiled>();
  shared->pattern = std::move(compiled);
  return RegularExpression(std::string(pattern), options, std::move(shared));
}

std::size_t RegularExpression::numberOfMatches(std::string_view text) const {
  return matches(text).size();
}

std::vector<RegularExpression::Match> RegularExpression::matches(std::string_view text) const {
  std::vector<Match> found;
  // The matcher refers to this string without copying it, so it must be a named local that
  // outlives the matcher.
  const icu::UnicodeString input = fromUtf8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status)) return found;
  while (matcher->find(status) && U_SUCCESS(status)) {
    Match match;
    // groupCount() leaves out group 0, the whole match, hence the <=. The pattern (a)|(b) on "b"
    // gives "b", an empty optional, then "b".
    for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
      // A start of -1 marks a group that took no part, which keeps it apart from one that matched
      // an empty string.
      if (matcher->start(group, status) < 0) {
        match.groups.emplace_back();
      } else {
        match.groups.emplace_back(toUtf8(matcher->group(group, status)));
      }
    }
    found.push_back(std::move(match));
  }
  return found;
}

std::string RegularExpression::replacingMatches(std::string_view text,
                                                std::string_view replacementTemplate) const {
  const icu::UnicodeString input = fromUtf8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->pattern->matcher(input, status));
  if (U_FAILURE(status)) return std::string(text);
  const icu::UnicodeString replaced = matcher->replaceAll(fromUtf8(replacementTemplate), status);
  // A template that names a group the pattern lacks makes ICU fail, and the text then comes back
  // unchanged.
  return U_FAILURE(status) ? std::string(text) : toUtf8(replaced);
}

std::string RegularExpression::escapedTemplate(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char ch : text) {
    // Going byte by byte works for UTF-8, since no byte of a multibyte character equals either of
    // these. The text a$1 becomes a\$1.
    if (ch == '\\' || ch == '$') escaped += '\\';
    escaped += ch;
  }
  return escaped;
}

}  // namespace platform
