/*
 * Splits text into the components of a URL, joins them again and resolves references against a
 * base. The private parse() checks every character first, then cuts off scheme, fragment, query
 * and authority in turn, and what remains is the path. The public parse() and whyNotParsed() both
 * run it, so the reason given always agrees with the result. resolve() combines the fields of two
 * parsed URLs without parsing again, and the with...() methods alter a copy, so a Url stays
 * unchanged once parsed.
 */
#include "platform/core/Url.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/core/Text.h"

namespace platform {
namespace {

// Compares plain ASCII ranges, so neither the locale nor a negative char affects the answer.
bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
  // strchr finds the terminator too: NUL must not pass for one of the marks.
  return isAlpha(c) || isDigit(c) || (c != '\0' && std::strchr("-._~", c));
}

// '%' passes here; invalidCharacters() then checks the two digits after it.
bool isUrlChar(char c) {
  return c != '\0' && (isUnreserved(c) || std::strchr(":/?#[]@!$&'()*+,;=%", c));
}

std::string characterAt(std::string_view text, size_t index) {
  // Unsigned, since where char is signed a byte from 0x80 up would be negative and count as a
  // control character.
  const auto c = static_cast<unsigned char>(text[index]);
  const auto position = " at position " + std::to_string(index + 1);
  if (c == ' ') return "a space" + position;
  if (c < 0x20 || c == 0x7F) return "a control character" + position;
  if (c >= 0x80) return "a character outside ASCII" + position;
  return std::string("the character '") + static_cast<char>(c) + "'" + position;
}

// Empty when every character may stand in a URL and every escape is whole, else why not.
std::string invalidCharacters(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (!isUrlChar(text[i])) return characterAt(text, i);
    // "%41" passes as its last digit is at i + 2 = 2, below the size 3; "%4" fails on the size,
    // before any read past the end.
    if (text[i] == '%' && (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])))
      return "a broken %-escape at position " + std::to_string(i + 1);
  }
  return {};
}

bool isValidScheme(std::string_view scheme) {
  if (scheme.empty() || !isAlpha(scheme[0])) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
  });
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      // The slash stays for the next pass, so "/a/." becomes "/a/" and not "/a".
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      // Steps up one level: with "/a/b" in output and "/../c" left, the input becomes "/c" and
      // output is cut to "/a", giving "/a/c". At the root output is already empty, so surplus ".."
      // segments vanish.
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const auto slash = output.rfind('/');
      output.erase(slash == std::string::npos ? 0 : slash);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // Searching from 1 keeps a leading slash with its segment and takes at least one character,
      // so the loop ends.
      const auto next = input.find('/', 1);
      const auto segment = input.substr(0, next);
      output.append(segment);
      input.remove_prefix(segment.size());
    }
  }
  return output;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  std::string whyNot;
  return parse(text, whyNot);
}

std::string Url::whyNotParsed(std::string_view text) {
  std::string whyNot;
  parse(text, whyNot);
  return whyNot;
}

// whyNot ends up empty exactly when a Url is returned. The fields are copies, so the Url doesn't
// depend on text staying alive.
std::optional<Url> Url::parse(std::string_view text, std::string& whyNot) {
  whyNot = invalidCharacters(text);
  if (!whyNot.empty()) return std::nullopt;
  Url url;
  std::string_view rest = text;
  const auto colon = rest.find(':');
  const auto firstDelimiter = rest.find_first_of("/?#");
  // With no delimiter firstDelimiter is npos, above any colon. In "a/b:c" the colon comes after
  // the slash, so the text is a relative reference.
  if (colon != std::string_view::npos && colon < firstDelimiter) {
    const auto scheme = rest.substr(0, colon);
    // A relative reference may not have a colon in its first segment.
    if (!isValidScheme(scheme)) {
      const auto position = std::to_string(colon + 1);
      whyNot = scheme.empty() ? "no scheme before the ':' at position " + position
                              : std::string(scheme) + " before the ':' at position " + position +
                                    " is not a scheme (a letter, then letters, digits, '+', "
                                    "'-' or '.')";
      return std::nullopt;
    }
    url.scheme_ = scheme;
    rest.remove_prefix(colon + 1);
  }
  // Cut before the query because a fragment may contain '?': "a#b?c" has the fragment "b?c" and no
  // query.
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment_ = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    url.query_ = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto end = std::min(rest.find('/'), rest.size());
    whyNot = url.parseAuthority(rest.substr(0, end));
    if (!whyNot.empty()) return std::nullopt;
    rest.remove_prefix(end);
  }
  // Query and fragment are already cut off, so brackets are refused only in the path. rest still
  // points into text, which makes the pointer difference an index into the whole.
  if (const auto bracket = rest.find_first_of("[]"); bracket != std::string_view::npos) {
    whyNot = characterAt(text, static_cast<size_t>(rest.data() + bracket - text.data())) +
             " outside a host";
    return std::nullopt;
  }
  url.path_ = rest;
  return url;
}

std::optional<Url> Url::parse(std::string_view reference, const Url& base) {
  return base.resolve(reference);
}

std::string Url::parseAuthority(std::string_view authority) {
  hasAuthority_ = true;
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    userInfo_ = authority.substr(0, at);
    authority.remove_prefix(at + 1);
    if (userInfo_->find_first_of("[]@") != std::string::npos)
      return "a '[', ']' or second '@' in the user part";
  }
  std::string_view portText;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return "a host opened with '[' and not closed";
    // For "[::1]:80" close is 4, the host is "::1" and ":80" is left for the port.
    host_ = authority.substr(1, close - 1);
    if (host_.empty() || host_.find_first_of("[]/") != std::string::npos)
      return "an empty or malformed host in '[ ]'";
    authority.remove_prefix(close + 1);
    if (!authority.empty() && authority[0] != ':') return "something other than a port after ']'";
    if (!authority.empty()) portText = authority.substr(1);
  } else {
    // The first colon ends the host, so an IPv6 address without brackets fails: "::1" would have
    // the port ":1".
    const auto colon = authority.find(':');
    host_ = authority.substr(0, colon);
    if (host_.find_first_of("[]") != std::string::npos) return "a '[' or ']' in the host";
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
  }
  // A colon with nothing after it leaves port_ unset, so "h:" is written out as "h".
  if (!portText.empty()) {
    int port = 0;
    const auto [end, error] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // from_chars stops at the first non-digit, so the end check refuses "80a"; it also accepts a
    // minus sign, and the isDigit() test refuses "-0", which the range would let through.
    if (error != std::errc() || end != portText.data() + portText.size() || port < 0 ||
        port > 65535 || !isDigit(portText[0]))
      return "the port " + std::string(portText) + " is not a number from 0 to 65535";
    port_ = port;
  }
  return {};
}

std::string Url::user() const {
  if (!userInfo_) return {};
  return userInfo_->substr(0, userInfo_->find(':'));
}

// "u:" has an empty password while "u" has none; in "u:p:q" it is "p:q".
std::optional<std::string> Url::password() const {
  if (!userInfo_) return std::nullopt;
  const auto colon = userInfo_->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return userInfo_->substr(colon + 1);
}

std::optional<int> Url::effectivePort() const {
  if (port_) return port_;
  if (platform::equalsIgnoringAsciiCase(scheme_, "http")) return 80;
  if (platform::equalsIgnoringAsciiCase(scheme_, "https")) return 443;
  return std::nullopt;
}

bool Url::hasSameOrigin(const Url& other) const {
  return platform::equalsIgnoringAsciiCase(scheme_, other.scheme_) &&
         platform::equalsIgnoringAsciiCase(host_, other.host_) &&
         effectivePort() == other.effectivePort();
}

// Leaves out the fragment. A query that is present but empty still adds its "?".
std::string Url::pathAndQuery() const {
  std::string text = path_.empty() ? "/" : path_;
  if (query_) text += "?" + *query_;
  return text;
}

std::string Url::resourceSpecifier() const {
  std::string text;
  if (hasAuthority_) {
    text += "//";
    if (userInfo_) text += *userInfo_ + "@";
    // A colon in host_ means it was written in brackets, as a host without them ends at its first
    // colon.
    text += host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
    if (port_) text += ":" + std::to_string(*port_);
  }
  text += path_;
  if (query_) text += "?" + *query_;
  if (fragment_) text += "#" + *fragment_;
  return text;
}

// operator== compares this text, so equality minds the case of scheme and host, unlike
// hasSameOrigin().
std::string Url::absoluteString() const {
  return scheme_.empty() ? resourceSpecifier() : scheme_ + ":" + resourceSpecifier();
}

// Each branch starts from a copy of the reference, so the fragment is always the reference's,
// never the base's.
Url Url::resolve(const Url& reference) const {
  // A scheme makes the reference stand alone, even when it equals the base's.
  if (!reference.scheme_.empty()) {
    Url target = reference;
    target.path_ = removeDotSegments(reference.path_);
    return target;
  }
  Url target = reference;
  target.scheme_ = scheme_;
  if (reference.hasAuthority_) {
    target.path_ = removeDotSegments(reference.path_);
    return target;
  }
  target.hasAuthority_ = hasAuthority_;
  target.userInfo_ = userInfo_;
  target.host_ = host_;
  target.port_ = port_;
  // An empty path keeps the base's path; "#f" keeps its query too, while "?x" replaces it.
  if (reference.path_.empty()) {
    target.path_ = path_;
    if (!reference.query_) target.query_ = query_;
    return target;
  }
  if (reference.path_.starts_with('/')) {
    target.path_ = removeDotSegments(reference.path_);
  } else if (hasAuthority_ && path_.empty()) {
    target.path_ = removeDotSegments("/" + reference.path_);
  } else {
    // Drops what follows the base's last slash: "/a/b" with "../c" merges to "/a/../c", which
    // becomes "/c". Dot segments go after the merge so that ".." can climb into the base's
    // folders.
    const auto slash = path_.rfind('/');
    const std::string merged =
        (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + reference.path_;
    target.path_ = removeDotSegments(merged);
  }
  return target;
}

std::optional<Url> Url::resolve(std::string_view reference) const {
  const auto parsed = parse(reference);
  if (!parsed) return std::nullopt;
  return resolve(*parsed);
}

// Stores the scheme unchecked; pass it without the colon, which absoluteString() adds.
Url Url::withScheme(std::string scheme) const {
  Url copy = *this;
  copy.scheme_ = std::move(scheme);
  return copy;
}

// The fragment must already be escaped. No value removes it; an empty string leaves a bare "#".
Url Url::withFragment(std::optional<std::string> fragment) const {
  Url copy = *this;
  copy.fragment_ = std::move(fragment);
  return copy;
}

// '%' is escaped too unless keep holds it, so encoding twice turns "%20" into "%2520".
std::string Url::percentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (isUnreserved(c) || (c != '\0' && keep.find(c) != std::string_view::npos)) {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// '+' stays as it is, and "%00" puts a NUL into the result.
std::optional<std::string> Url::percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, a '/'.
    out += static_cast<char>(platform::hexDigitValue(text[i + 1]) * 16 +
                             platform::hexDigitValue(text[i + 2]));
    // Skips the digits so that decoded text isn't decoded again: "%2541" gives "%41".
    i += 2;
  }
  return out;
}

}  // namespace platform
