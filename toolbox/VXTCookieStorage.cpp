/*
 * Keeps cookies in one vector under a mutex and picks out those that a URL may receive. Storing
 * cookies and looking them up by URL both purge expired entries first. A store then erases the
 * entry with the same name, domain and path before it appends the new one, which keeps the vector
 * free of duplicates. The URL match is a static test of host, path and scheme that touches no
 * shared state.
 */
#include "toolbox/VXTCookieStorage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/Clock.h"
#include "platform/core/FileHandle.h"
#include "platform/core/Text.h"

namespace {

bool sameKey(const platform::HttpCookie& a, const platform::HttpCookie& b) {
  return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}

// A cookie without an expiry date never expires by this test, so it stays until it is replaced,
// deleted or cleared.
bool isExpired(const platform::HttpCookie& cookie, double now) {
  return cookie.expiresDate() && *cookie.expiresDate() < now;
}

void reportProgrammingError(const std::string& text) {
  platform::FileHandle::standardError()->writeAll(text + "\n");
}

// Lowercases the cookie's domain only; host must arrive in lower case, as cookieMatchesURL passes
// it.
bool domainMatches(const std::string& cookieDomain, const std::string& host) {
  const std::string domain = platform::asciiLowercased(cookieDomain);
  if (host == "localhost") return domain == "localhost" || domain == "localhost.local";
  // A host-only cookie ("d") is for the host d alone; a domain cookie (".d") covers d and every
  // host below d, never "xd".
  if (!domain.starts_with('.')) return host == domain;
  const std::string bare = domain.substr(1);
  if (bare.empty()) return false;
  if (host == bare) return true;
  return host.size() > bare.size() && host.ends_with(bare) &&
         host[host.size() - bare.size() - 1] == '.';
}

bool pathMatches(const std::string& cookiePath, const std::string& urlPath) {
  if (cookiePath == "/") return true;
  const std::string path = urlPath.empty() ? "/" : urlPath;
  if (!path.starts_with(cookiePath)) return false;
  // "/a" covers "/a" and "/a/b", not "/ab".
  return path.size() == cookiePath.size() || cookiePath.ends_with('/') ||
         path[cookiePath.size()] == '/';
}

}  // namespace

bool VXTCookieStorage::cookieMatchesURL(const platform::HttpCookie& cookie,
                                        const platform::Url& url) {
  if (url.host().empty()) return false;
  if (!domainMatches(cookie.domain(), platform::asciiLowercased(url.host()))) return false;
  if (!pathMatches(cookie.path(), url.path())) return false;
  return !cookie.isSecure() || url.scheme() == "https";
}

std::vector<platform::HttpCookie> VXTCookieStorage::cookiesForURL(const platform::Url& url) {
  std::lock_guard lock(mutex_);
  removeExpiredCookies();
  std::vector<platform::HttpCookie> matching;
  for (const auto& cookie : cookies_)
    if (cookieMatchesURL(cookie, url)) matching.push_back(cookie);
  return matching;
}

void VXTCookieStorage::setCookies(const std::vector<platform::HttpCookie>& cookies) {
  std::lock_guard lock(mutex_);
  removeExpiredCookies();
  const double now = platform::Clock::shared()->now();
  for (const auto& cookie : cookies) {
    if (cookie.name().empty() || cookie.domain().empty() || cookie.path().empty()) {
      reportProgrammingError("Cookie incomplete: " + cookie.description());
      continue;
    }
    // Erasing and appending moves a replaced cookie to the end of the order that cookiesForURL
    // returns.
    if (const auto stored = find(cookie); stored != cookies_.end()) cookies_.erase(stored);
    if (!cookie.expiresDate() || *cookie.expiresDate() > now) cookies_.push_back(cookie);
  }
}

void VXTCookieStorage::deleteCookie(const platform::HttpCookie& cookie) {
  std::lock_guard lock(mutex_);
  if (const auto stored = find(cookie); stored != cookies_.end()) cookies_.erase(stored);
}

// Unlike cookiesForURL, this does not purge first, so it can return a cookie that has already
// expired. The result is a copy, and changing it leaves the jar as it was.
std::optional<platform::HttpCookie> VXTCookieStorage::cookieMatchingCookie(
    const platform::HttpCookie& cookie) const {
  if (cookie.name().empty() || cookie.domain().empty() || cookie.path().empty()) {
    reportProgrammingError("Invalid cookie (name:" + cookie.name() + " domain:" + cookie.domain() +
                           " path:" + cookie.path() + ")");
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  const auto stored = std::find_if(cookies_.begin(), cookies_.end(),
                                   [&](const auto& c) { return sameKey(c, cookie); });
  if (stored == cookies_.end()) return std::nullopt;
  return *stored;
}

void VXTCookieStorage::removeAllCookies() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

std::vector<platform::HttpCookie> VXTCookieStorage::cookies() const {
  std::lock_guard lock(mutex_);
  return cookies_;
}

// Runs under the caller's lock.
void VXTCookieStorage::removeExpiredCookies() {
  const double now = platform::Clock::shared()->now();
  std::erase_if(cookies_, [now](const auto& cookie) { return isExpired(cookie, now); });
}

// The iterator is valid only until the vector next changes, so callers hold the lock from this
// call through the erase.
std::vector<platform::HttpCookie>::iterator VXTCookieStorage::find(
    const platform::HttpCookie& cookie) {
  return std::find_if(cookies_.begin(), cookies_.end(),
                      [&](const auto& c) { return sameKey(c, cookie); });
}
