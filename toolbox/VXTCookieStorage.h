#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/net/HttpCookieStorage.h"
#include "toolbox/VXTCookieStorageProtocol.h"

// An in-memory cookie jar. No two stored cookies share name, domain and path; expired cookies
// are dropped before each store and lookup. Web views given it keep their pages' cookies in
// step with it. Every operation may be called from any thread.
class VXTCookieStorage : public VXTCookieStorageProtocol, public platform::HttpCookieStorage {
 public:
  std::vector<platform::HttpCookie> cookiesForURL(const platform::Url& url) override;
  // A cookie without name, domain or path is refused; an expired one deletes its namesake.
  void setCookies(const std::vector<platform::HttpCookie>& cookies) override;
  void deleteCookie(const platform::HttpCookie& cookie);
  std::optional<platform::HttpCookie> cookieMatchingCookie(
      const platform::HttpCookie& cookie) const;
  void removeAllCookies();
  std::vector<platform::HttpCookie> cookies() const override;

  // Whether a stored cookie may be sent to url: the domain matches the host on a label
  // boundary, the path matches on a "/" boundary, and a secure cookie needs "https".
  static bool cookieMatchesURL(const platform::HttpCookie& cookie, const platform::Url& url);

 private:
  void removeExpiredCookies();
  std::vector<platform::HttpCookie>::iterator find(const platform::HttpCookie& cookie);

  mutable std::recursive_mutex mutex_;
  std::vector<platform::HttpCookie> cookies_;
};
