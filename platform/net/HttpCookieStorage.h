#pragma once

#include <vector>

#include "platform/net/HttpCookie.h"

namespace platform {

// A cookie jar that web views share with the app's own URL loading, so that a page's cookies
// reach the app's requests and the app's cookies reach the page.
class HttpCookieStorage {
 public:
  virtual ~HttpCookieStorage() = default;
  // Every stored cookie.
  virtual std::vector<HttpCookie> cookies() const = 0;
  // Stores each cookie in place of its namesake (same name, domain and path); an expired one
  // deletes its namesake.
  virtual void setCookies(const std::vector<HttpCookie>& cookies) = 0;
};

}  // namespace platform
