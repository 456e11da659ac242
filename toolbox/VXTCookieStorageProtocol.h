#pragma once

#include <vector>

#include "platform/core/Url.h"
#include "platform/net/HttpCookie.h"

// A cookie jar a fetcher uses in place of the platform's handling.
class VXTCookieStorageProtocol {
 public:
  virtual ~VXTCookieStorageProtocol() = default;
  // The stored cookies to send to url, in stored order; empty when none.
  virtual std::vector<platform::HttpCookie> cookiesForURL(const platform::Url& url) = 0;
  virtual void setCookies(const std::vector<platform::HttpCookie>& cookies) = 0;
};
