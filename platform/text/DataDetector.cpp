/*
 * Finds links, mail addresses and phone numbers in UTF-16 text by scanning it by hand. For links
 * the text is cut into tokens of URL characters; each token is tried as a URL with a scheme, then
 * as a mail address, then as a bare host, and gives at most one link. Phone numbers may contain
 * spaces, so they come from a separate pass over the whole text, which drops a number that
 * overlaps a link. For this the links are found even when only phone numbers are wanted. The
 * results are sorted by position at the end.
 */
#include "platform/text/DataDetector.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/text/Utf16.h"

namespace platform {
namespace {

using Index = std::int32_t;

bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool isAsciiAlnum(char16_t c) {
  return isAsciiLetter(c) || isAsciiDigit(c);
}
bool isHostCharacter(char16_t c) {
  return isAsciiAlnum(c) || c == u'-' || c == u'.';
}
bool isEmailLocalCharacter(char16_t c) {
  return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}
// Printable ASCII that may stand in a URL (no space, quote or angle bracket).
bool isUrlCharacter(char16_t c) {
  return c > u' ' && c < 0x7F && c != u'"' && c != u'<' && c != u'>' && c != u'`' && c != u'{' &&
         c != u'}' && c != u'|' && c != u'\\' && c != u'^';
}

char16_t lower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Only text is lowered, so prefix has to be given in lowercase.
bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Callers pass parts of a token, which holds only ASCII, so the result has one byte per code unit.
std::string ascii(std::u16string_view text) {
  return utf8FromUtf16(text);
}

// Top-level domains that make a bare host name ("example.com") a link.
constexpr std::array<std::u16string_view, 16> kCommonTopLevelDomains{
    u"com", u"org", u"net", u"edu", u"gov", u"mil", u"int", u"info",
    u"biz", u"io",  u"co",  u"me",  u"tv",  u"app", u"dev", u"us"};

// Whether host is made of dot-separated labels (letters, digits, inner hyphens), at least two,
// the last of two letters or more.
bool isHostName(std::u16string_view host, bool commonDomainOnly) {
  std::vector<std::u16string_view> labels;
  std::size_t start = 0;
  // Runs one step past the last character so that the end closes the final label just as a dot
  // does. An empty host, a doubled dot or a dot at the end each give an empty label and are
  // refused.
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == u'.') {
      const std::u16string_view label = host.substr(start, i - start);
      if (label.empty() || label.front() == u'-' || label.back() == u'-') return false;
      labels.push_back(label);
      start = i + 1;
    }
  }
  if (labels.size() < 2) return false;
  const std::u16string_view top = labels.back();
  // Demanding letters keeps out version numbers and dotted addresses such as 192.168.0.1.
  if (top.size() < 2 || !std::all_of(top.begin(), top.end(), isAsciiLetter)) return false;
  if (!commonDomainOnly) return true;
  std::u16string lowered(top);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
  return std::find(kCommonTopLevelDomains.begin(), kCommonTopLevelDomains.end(), lowered) !=
         kCommonTopLevelDomains.end();
}

// The end of a match without trailing punctuation and unbalanced closing brackets.
Index trimmedEnd(std::u16string_view text, Index start, Index end) {
  // Repeats because dropping one character can uncover another: from "example.com/a)." the dot
  // goes first, then the bracket that has no partner.
  while (end > start) {
    const char16_t last = text[end - 1];
    if (last == u'.' || last == u',' || last == u'!' || last == u'?' || last == u';' ||
        last == u':' || last == u'\'' || last == u'"') {
      --end;
      continue;
    }
    const char16_t open = last == u')' ? u'(' : last == u']' ? u'[' : 0;
    if (open) {
      // Counts only within the match, so an opening bracket before it does not save the closing
      // one. "example.com/a_(b)" has one of each and keeps its bracket.
      const auto opens = std::count(text.begin() + start, text.begin() + end, open);
      const auto closes = std::count(text.begin() + start, text.begin() + end, last);
      if (closes > opens) {
        --end;
        continue;
      }
    }
    break;
  }
  return end;
}

struct Found {
  TextRange range;
  std::string url;
};

// A URL with an explicit scheme inside the token.
std::optional<Found> schemeUrl(std::u16string_view text, Index start, Index end) {
  const std::u16string_view token = text.substr(start, end - start);
  const std::size_t separator = token.find(u"://");
  // The scheme is found by walking back over letters from the separator, so an opening bracket or
  // other punctuation before it stays outside the match.
  if (separator != std::u16string_view::npos) {
    Index schemeStart = start + static_cast<Index>(separator);
    while (schemeStart > start && isAsciiLetter(text[schemeStart - 1])) --schemeStart;
    const std::u16string_view scheme = text.substr(schemeStart, start + separator - schemeStart);
    // The length is checked as well, since the prefix test alone would accept "httpx".
    const bool http = startsWithIgnoringCase(scheme, u"http") &&
                      (scheme.size() == 4 || (scheme.size() == 5 && lower(scheme[4]) == u's'));
    const bool ftp = scheme.size() == 3 && startsWithIgnoringCase(scheme, u"ftp");
    const bool known = http || ftp;
    const Index matchEnd = trimmedEnd(text, schemeStart, end);
    // The 3 is the length of "://", so at least one character must be left after it once trailing
    // punctuation is gone.
    if (known && matchEnd > start + static_cast<Index>(separator) + 3) {
      // Schemes are case-insensitive: the URL carries the lowercase form.
      std::u16string url(text.substr(schemeStart, matchEnd - schemeStart));
      // Only the scheme is lowered, as case can matter in the path. The range still covers the
      // text as it was written.
      std::transform(url.begin(), url.begin() + scheme.size(), url.begin(), lower);
      return Found{{schemeStart, matchEnd - schemeStart}, ascii(url)};
    }
  }
  // The first place where the seven characters of "mailto:" fit, in any case. The bound i + 7 also
  // leaves the loop unentered for shorter tokens.
  const std::size_t mailto = [&] {
    for (std::size_t i = 0; i + 7 <= token.size(); ++i) {
      if (startsWithIgnoringCase(token.substr(i), u"mailto:")) return i;
    }
    return std::u16string_view::npos;
  }();
  if (mailto != std::u16string_view::npos) {
    const Index matchStart = start + static_cast<Index>(mailto);
    const Index matchEnd = trimmedEnd(text, matchStart, end);
    if (text.substr(matchStart, matchEnd - matchStart).find(u'@') != std::u16string_view::npos) {
      // The offset 6 skips the letters of the scheme but keeps the colon, so "MAILTO:" becomes
      // "mailto:" and the rest stays as written.
      return Found{{matchStart, matchEnd - matchStart},
                   "mailto" + ascii(text.substr(matchStart + 6, matchEnd - matchStart - 6))};
    }
  }
  return std::nullopt;
}

// Grows outwards from the first @: to the left over characters of a local part, to the right over
// those of a host. Brackets around an address therefore stay outside, and so does a path that
// follows it.
std::optional<Found> emailAddress(std::u16string_view text, Index start, Index end) {
  const std::u16string_view token = text.substr(start, end - start);
  const std::size_t at = token.find(u'@');
  if (at == std::u16string_view::npos) return std::nullopt;
  const Index atIndex = start + static_cast<Index>(at);
  Index localStart = atIndex;
  while (localStart > start && isEmailLocalCharacter(text[localStart - 1])) --localStart;
  Index domainEnd = atIndex + 1;
  while (domainEnd < end && isHostCharacter(text[domainEnd])) ++domainEnd;
  // A dot that ends the sentence is also a host character, so it has to be given back here.
  while (domainEnd > atIndex + 1 && (text[domainEnd - 1] == u'.' || text[domainEnd - 1] == u'-')) {
    --domainEnd;
  }
  const std::u16string_view local = text.substr(localStart, atIndex - localStart);
  const std::u16string_view domain = text.substr(atIndex + 1, domainEnd - atIndex - 1);
  // Any top-level domain of two or more letters will do here, because the @ already marks the text
  // as an address.
  if (local.empty() || local.front() == u'.' || local.back() == u'.' ||
      !isHostName(domain, false)) {
    return std::nullopt;
  }
  return Found{{localStart, domainEnd - localStart},
               "mailto:" + ascii(text.substr(localStart, domainEnd - localStart))};
}

// A host name with an optional port and path: "www.example.com:8080/a?b#c".
std::optional<Found> bareHostUrl(std::u16string_view text, Index start, Index end) {
  while (start < end && !isAsciiAlnum(text[start])) ++start;
  Index hostEnd = start;
  while (hostEnd < end && isHostCharacter(text[hostEnd])) ++hostEnd;
  Index matchEnd = trimmedEnd(text, start, hostEnd);
  const std::u16string_view host = text.substr(start, matchEnd - start);
  const bool www = startsWithIgnoringCase(host, u"www.");
  if (!isHostName(host, !www)) return std::nullopt;
  // If punctuation was trimmed from the host, the host ended there, and what follows is not read
  // as a port or path.
  if (matchEnd == hostEnd && hostEnd < end &&
      (text[hostEnd] == u':' || text[hostEnd] == u'/' || text[hostEnd] == u'?' ||
       text[hostEnd] == u'#')) {
    Index rest = hostEnd;
    if (text[rest] == u':') {
      ++rest;
      while (rest < end && isAsciiDigit(text[rest])) ++rest;
      // A port needs a digit and must be followed by the end of the token or by a path, query or
      // fragment; otherwise rest goes back to the colon.
      if (rest == hostEnd + 1 ||
          (rest < end && text[rest] != u'/' && text[rest] != u'?' && text[rest] != u'#')) {
        rest = hostEnd;
      }
    }
    // With "example.com:80" rest has moved past the port and the match runs on to the end of the
    // token. With "example.com:abc" rest is back at the colon and only the host is kept.
    if (rest > hostEnd || text[rest] != u':') matchEnd = trimmedEnd(text, start, end);
  }
  return Found{{start, matchEnd - start}, "http://" + ascii(text.substr(start, matchEnd - start))};
}

std::vector<TextCheckingResult> findLinks(std::u16string_view text) {
  std::vector<TextCheckingResult> results;
  const Index length = static_cast<Index>(text.size());
  for (Index start = 0; start < length;) {
    if (!isUrlCharacter(text[start])) {
      ++start;
      continue;
    }
    Index end = start;
    while (end < length && isUrlCharacter(text[end])) ++end;
    std::optional<Found> found = schemeUrl(text, start, end);
    // Has to come before the host check, where a local part such as first.me would pass as a host
    // and hide the address. It comes after the scheme check because a URL can contain an @ as
    // well.
    if (!found) found = emailAddress(text, start, end);
    if (!found) found = bareHostUrl(text, start, end);
    if (found) {
      // A match that Url cannot parse is left out, and the rest of its token is not searched
      // again.
      if (const std::optional<Url> url = Url::parse(found->url)) {
        results.push_back(TextCheckingResult::linkCheckingResult(found->range, *url));
      }
    }
    // Skips the whole token, so "a.com,b.com" gives only the first host.
    start = end;
  }
  return results;
}

// One group of digits in a phone number candidate; separatorAfter stays 0 for the last group.
struct DigitGroup {
  Index length = 0;
  char16_t separatorAfter = 0;
};

// Three groups joined by the same hyphen or dot, shaped like 2014-05-06 or 06.05.2014.
bool containsDate(const std::vector<DigitGroup>& groups) {
  // Writing the bound as i + 2 avoids subtracting from an unsigned size, which would wrap for
  // fewer than two groups. Every three neighbouring groups are tried, so a date inside a longer
  // row is noticed too.
  for (std::size_t i = 0; i + 2 < groups.size(); ++i) {
    const char16_t separator = groups[i].separatorAfter;
    if ((separator != u'-' && separator != u'.') || groups[i + 1].separatorAfter != separator) {
      continue;
    }
    const Index a = groups[i].length, b = groups[i + 1].length, c = groups[i + 2].length;
    // "2014-05-06" has groups of 4, 2 and 2 digits and "06.05.2014" of 2, 2 and 4. Grouped as 3, 3
    // and 4, a number is not a date.
    if ((a == 4 && b <= 2 && c <= 2) || (a <= 2 && b <= 2 && c == 4)) return true;
  }
  return false;
}

// Tries each position as the start of a number, and a failed try moves on by just one character.
// In "2014-05-06 1234567" the first try takes in all four groups and fails on the date, yet the
// seven digits after the space are still found on their own.
std::vector<TextCheckingResult> findPhoneNumbers(std::u16string_view text,
                                                 const std::vector<TextCheckingResult>& links) {
  std::vector<TextCheckingResult> results;
  const Index length = static_cast<Index>(text.size());
  const auto digitAt = [&](Index i) { return i < length && isAsciiDigit(text[i]); };
  for (Index start = 0; start < length; ++start) {
    const char16_t first = text[start];
    const bool opener = (first == u'+' || first == u'(') && digitAt(start + 1);
    if (!opener && !isAsciiDigit(first)) continue;
    // A number must not begin in the middle of a word, a longer number, a date or a path. This
    // also keeps the tail of a rejected candidate from being tried after a hyphen or dot.
    if (start > 0 &&
        (isAsciiAlnum(text[start - 1]) || text[start - 1] == u'+' || text[start - 1] == u'.' ||
         text[start - 1] == u'-' || text[start - 1] == u'/')) {
      continue;
    }
    Index i = start + (first == u'+' ? 1 : 0);
    std::vector<DigitGroup> groups;
    Index digits = 0;
    bool valid = true;
    // Each round reads one group of digits, perhaps in brackets, and goes on only over a single
    // separator with another group behind it. "+49 30 1234567" gives groups of 2, 2 and 7, so 11
    // digits.
    while (true) {
      const bool parenthesised = i < length && text[i] == u'(';
      if (parenthesised) ++i;
      const Index groupStart = i;
      while (digitAt(i)) ++i;
      if (i == groupStart) {
        valid = false;
        break;
      }
      if (parenthesised) {
        // An opening bracket must be closed right after its digits, or the candidate fails.
        if (i >= length || text[i] != u')') {
          valid = false;
          break;
        }
        ++i;
      }
      digits += i - groupStart;
      groups.push_back({i - groupStart, 0});
      const bool afterParen = parenthesised && i < length && text[i] == u' ';
      // The separator is consumed only when digits or a bracketed group follow, so the full stop
      // after "555-0100." stays outside the range.
      if (i < length && (text[i] == u' ' || text[i] == u'-' || text[i] == u'.') &&
          (digitAt(i + 1) || (i + 1 < length && text[i + 1] == u'(' && digitAt(i + 2)))) {
        groups.back().separatorAfter = text[i];
        ++i;
        continue;
      }
      // Brackets followed by a space and then no further group, as in "(1234567) apples", are not
      // taken for a number.
      if (afterParen) {
        valid = false;
      }
      break;
    }
    const bool dotted = std::any_of(groups.begin(), groups.end(),
                                    [](const DigitGroup& g) { return g.separatorAfter == u'.'; });
    // Two groups joined by a dot look like a decimal number: "1234.5678" has enough digits but is
    // refused. A letter directly after the last digit refuses the candidate as well.
    if (!valid || digits < 7 || digits > 15 || (i < length && isAsciiAlnum(text[i])) ||
        (dotted && groups.size() < 3) || containsDate(groups)) {
      continue;
    }
    const TextRange range{start, i - start};
    // Digits inside a URL, such as an id in its path, belong to the link and are not reported a
    // second time.
    const bool insideLink = std::any_of(links.begin(), links.end(), [&](const auto& link) {
      return link.range().intersects(range);
    });
    if (insideLink) continue;
    results.push_back(TextCheckingResult::phoneNumberCheckingResult(
        range, utf8FromUtf16(text.substr(start, i - start))));
    // The loop's own increment then brings start to i, the first character after the number.
    start = i - 1;
  }
  return results;
}

}  // namespace

std::vector<TextCheckingResult> DataDetector::matches(std::u16string_view text) const {
  std::vector<TextCheckingResult> links = findLinks(text);
  std::vector<TextCheckingResult> results;
  if (types_ & textCheckingTypes(TextCheckingType::PhoneNumber)) {
    results = findPhoneNumbers(text, links);
  }
  if (types_ & textCheckingTypes(TextCheckingType::Link)) {
    results.insert(results.end(), links.begin(), links.end());
  }
  // Needed because phone numbers were put in before the links. Matches do not overlap, so no two
  // have the same location and their order is fully determined.
  std::sort(results.begin(), results.end(),
            [](const auto& a, const auto& b) { return a.range().location < b.range().location; });
  return results;
}

}  // namespace platform
