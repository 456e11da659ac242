/*
 * Translates between HTTP cookie fields and cookie objects. Each "Set-Cookie" field is parsed on
 * its own: the name and value come first, the cookie starts as host-only with a path derived from
 * the URL, and the attributes then adjust it. A Domain attribute is checked against the URL's host
 * and the public suffix list and can reject the whole cookie. The way back only joins names and
 * values, so choosing cookies by domain, path, expiry or security is up to the caller.
 */
#include "platform/net/HttpCookie.h"

#include <libpsl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/Text.h"

namespace platform {
namespace {

// A colon marks an IPv6 literal; digits and dots alone mark IPv4. An empty string would also
// count, but parseSetCookie turns away an empty host first.
bool isIpAddress(std::string_view host) {
  return host.find(':') != std::string_view::npos ||
         std::all_of(host.begin(), host.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
         });
}

// Whether a cookie for domain may be set by host (both lower-case, domain without a leading dot).
bool domainCovers(const std::string& domain, const std::string& host) {
  if (domain == host) return true;
  return !isIpAddress(host) && host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// libpsl's built-in list, or the system's list where that is newer.
const psl_ctx_t* publicSuffixList() {
  // Loaded on the first call and kept for the life of the process. Only this list is freed here;
  // the built-in one belongs to libpsl.
  static const std::unique_ptr<psl_ctx_t, void (*)(psl_ctx_t*)> latest(psl_latest(nullptr),
                                                                       &psl_free);
  return latest ? latest.get() : psl_builtin();
}

// "com", "co.uk", "github.io": names under which unrelated parties register. Without a list,
// every name counts as one.
bool isPublicSuffix(const std::string& domain) {
  const psl_ctx_t* list = publicSuffixList();
  // PSL_TYPE_ANY takes in the list's private section as well as the ICANN one, which is why
  // "github.io" counts just like "co.uk".
  return !list || psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY) != 0;
}

// Cuts the path before its last slash: "/docs/page" gives "/docs", while "/page" gives "/".
std::string defaultPath(const Url& url) {
  const auto& path = url.path();
  if (!path.starts_with('/')) return "/";
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The whole text must be one number that fits an int; "", "12x" and "+5" all fail. Use value only
// after true, since "12x" still stores 12.
bool parseNumber(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Control characters other than a tab (RFC 6265bis): a field holding one is ignored whole, so
// that no cookie can carry one into a later request's "Cookie" field.
bool hasControlCharacter(std::string_view field) {
  return std::any_of(field.begin(), field.end(), [](char c) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from being negative and so passing for
    // control characters.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
}

// The gaps between the ranges leave letters, digits and the colon as token characters, so
// "08:49:37" stays whole while "06-Nov-94" splits into three.
bool isDateDelimiter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == '\t' || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) ||
         (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

}  // namespace

HttpCookie::HttpCookie(std::string name, std::string value, std::string domain, std::string path)
    : name_(std::move(name)),
      value_(std::move(value)),
      domain_(std::move(domain)),
      path_(std::move(path)) {}

// The lenient cookie-date algorithm of RFC 6265 section 5.1.1.
std::optional<double> HttpCookie::parseDate(std::string_view text) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  // Each token fills the first still-empty field it fits, tried in the order time, day, month,
  // year. In "Sun, 06 Nov 1994 08:49:37 GMT", "Sun" and "GMT" fit nothing and are skipped. Day
  // comes before year, so "94-Nov-06" takes 94 as the day and is rejected below.
  std::optional<int> hour, minute, second, day, month, year;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isDateDelimiter(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !isDateDelimiter(text[end])) ++end;
    const auto token = text.substr(i, end - i);
    i = end;
    if (token.empty()) continue;
    int h, m, s;
    if (!hour && std::count(token.begin(), token.end(), ':') == 2) {
      const auto c1 = token.find(':'), c2 = token.rfind(':');
      if (parseNumber(token.substr(0, c1), h) &&
          parseNumber(token.substr(c1 + 1, c2 - c1 - 1), m) &&
          parseNumber(token.substr(c2 + 1), s)) {
        hour = h, minute = m, second = s;
        continue;
      }
    }
    int number;
    if (!day && token.size() <= 2 && parseNumber(token, number)) {
      day = number;
      continue;
    }
    // Only the first three letters count, so "November" works like "Nov".
    if (!month && token.size() >= 3) {
      const auto prefix = platform::asciiLowercased(token.substr(0, 3));
      const auto found = std::find_if(std::begin(kMonths), std::end(kMonths),
                                      [&](const char* name) { return prefix == name; });
      if (found != std::end(kMonths)) {
        month = static_cast<int>(found - std::begin(kMonths)) + 1;
        continue;
      }
    }
    if (!year && token.size() >= 2 && token.size() <= 4 && parseNumber(token, number)) {
      year = number;
      continue;
    }
  }
  // Minute and second are set together with hour, so testing hour covers all three.
  if (!hour || !day || !month || !year) return std::nullopt;
  // Two-digit years run from 1970 to 2069: 94 becomes 1994 and 37 becomes 2037.
  if (*year >= 70 && *year <= 99) *year += 1900;
  if (*year >= 0 && *year <= 69) *year += 2000;
  // Hour, minute and second need no lower bound: a minus sign is a delimiter, so no token can hold
  // a negative number.
  if (*day < 1 || *day > 31 || *year < 1601 || *hour > 23 || *minute > 59 || *second > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = *year - 1900;
  tm.tm_mon = *month - 1;
  tm.tm_mday = *day;
  tm.tm_hour = *hour;
  tm.tm_min = *minute;
  tm.tm_sec = *second;
  // timegm reads the fields as UTC, independent of the machine's time zone.
  return static_cast<double>(timegm(&tm));
}

std::optional<HttpCookie> HttpCookie::parseSetCookie(std::string_view field, const Url& url) {
  const std::string host = platform::asciiLowercased(url.host());
  if (host.empty() || hasControlCharacter(field)) return std::nullopt;
  const auto semicolon = field.find(';');
  const auto pair = field.substr(0, semicolon);
  // Splits at the first equals sign, so "a=b=c" has the name "a" and the value "b=c". An empty
  // value is allowed, an empty name is not.
  const auto equals = pair.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  HttpCookie cookie(std::string(platform::trimmedAsciiWhitespace(pair.substr(0, equals))),
                    std::string(platform::trimmedAsciiWhitespace(pair.substr(equals + 1))), host,
                    defaultPath(url));
  if (cookie.name_.empty()) return std::nullopt;

  // Kept apart until the loop ends, so that Max-Age beats Expires whichever comes first in the
  // field.
  std::optional<double> expires, maxAgeExpiry;
  std::string_view rest = semicolon == std::string_view::npos ? "" : field.substr(semicolon + 1);
  // Each pass takes one attribute off the front. Unknown names are ignored, and a repeated
  // attribute generally overrides the earlier one.
  while (!rest.empty()) {
    const auto next = rest.find(';');
    const auto attribute = rest.substr(0, next);
    rest = next == std::string_view::npos ? "" : rest.substr(next + 1);
    const auto eq = attribute.find('=');
    const auto name =
        platform::asciiLowercased(platform::trimmedAsciiWhitespace(attribute.substr(0, eq)));
    const auto value = eq == std::string_view::npos
                           ? std::string_view()
                           : platform::trimmedAsciiWhitespace(attribute.substr(eq + 1));
    if (name == "expires") {
      // An unreadable date leaves any earlier Expires in force.
      if (auto date = parseDate(value)) expires = date;
    } else if (name == "max-age") {
      int seconds;
      if (parseNumber(value, seconds)) {
        // Zero or less expires the cookie at once.
        const double now = Clock::shared()->now();
        // With now at 1000, Max-Age=60 gives 1060 and Max-Age=0 gives 999. Text that is not an int
        // is ignored, which lets Expires apply.
        maxAgeExpiry = seconds > 0 ? now + seconds : now - 1;
      }
    } else if (name == "domain" && !value.empty()) {
      auto domain = platform::asciiLowercased(value.starts_with('.') ? value.substr(1) : value);
      // A server may set cookies for its own domain only, and never for a public suffix
      // (unless it is that name itself, when the cookie stays with that host).
      if (!domainCovers(domain, host)) return std::nullopt;
      if (!isIpAddress(host) && isPublicSuffix(domain)) {
        if (domain != host) return std::nullopt;
        cookie.domain_ = host;
        continue;
      }
      cookie.domain_ = "." + domain;
    } else if (name == "path") {
      // A missing or relative path falls back to the URL's default.
      cookie.path_ = value.starts_with('/') ? std::string(value) : defaultPath(url);
    } else if (name == "secure") {
      cookie.secure_ = true;
    } else if (name == "httponly") {
      cookie.httpOnly_ = true;
    }
  }
  // Stays empty when neither attribute gave a usable time, which makes it a session cookie.
  cookie.expiresDate_ = maxAgeExpiry ? maxAgeExpiry : expires;
  return cookie;
}

std::vector<HttpCookie> HttpCookie::cookiesFromResponseHeaders(const HttpHeaders& headers,
                                                               const Url& url) {
  std::vector<HttpCookie> cookies;
  // A field that fails to parse is skipped without affecting the others.
  for (const auto& field : headers.values("Set-Cookie"))
    if (auto cookie = parseSetCookie(field, url)) cookies.push_back(std::move(*cookie));
  return cookies;
}

HttpHeaders HttpCookie::requestHeaderFields(const std::vector<HttpCookie>& cookies) {
  HttpHeaders headers;
  for (const auto& cookie : cookies) headers.add("Cookie", cookie.name_ + "=" + cookie.value_);
  return headers;
}

std::string HttpCookie::description() const {
  std::string text =
      "<HttpCookie " + name_ + "=" + value_ + "; domain=" + domain_ + "; path=" + path_;
  // The cast drops fractions of a second from the printed time.
  if (expiresDate_) text += "; expires=" + std::to_string(static_cast<long long>(*expiresDate_));
  if (secure_) text += "; secure";
  return text + ">";
}

}  // namespace platform
