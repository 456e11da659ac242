#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Url.h"
#include "platform/net/HttpHeaders.h"

namespace platform {

// One cookie: what a "Set-Cookie" field sets and a "Cookie" field sends back.
class HttpCookie {
 public:
  HttpCookie(std::string name, std::string value, std::string domain, std::string path = "/");

  const std::string& name() const { return name_; }
  const std::string& value() const { return value_; }
  // "host" for a host-only cookie, ".domain" for one set with a Domain attribute.
  const std::string& domain() const { return domain_; }
  const std::string& path() const { return path_; }
  // Seconds since 1970; empty for a session cookie.
  const std::optional<double>& expiresDate() const { return expiresDate_; }
  bool isSecure() const { return secure_; }
  bool isHttpOnly() const { return httpOnly_; }

  void setExpiresDate(std::optional<double> date) { expiresDate_ = date; }
  void setSecure(bool secure) { secure_ = secure; }
  void setHttpOnly(bool httpOnly) { httpOnly_ = httpOnly; }

  // The cookies of every "Set-Cookie" field of a response from url. Max-Age counts from the
  // shared clock's now. A cookie whose Domain does not cover the URL's host is dropped.
  static std::vector<HttpCookie> cookiesFromResponseHeaders(const HttpHeaders& headers,
                                                            const Url& url);
  // One "Set-Cookie" field value; empty when it sets nothing valid for url or holds a control
  // character other than a tab.
  static std::optional<HttpCookie> parseSetCookie(std::string_view field, const Url& url);
  // The "Cookie" field for these cookies; no fields when there are none.
  static HttpHeaders requestHeaderFields(const std::vector<HttpCookie>& cookies);
  // A cookie date ("Sun, 06 Nov 1994 08:49:37 GMT" and its variants) as seconds since 1970.
  static std::optional<double> parseDate(std::string_view text);

  std::string description() const;
  bool operator==(const HttpCookie& other) const = default;

 private:
  std::string name_;
  std::string value_;
  std::string domain_;
  std::string path_;
  std::optional<double> expiresDate_;
  bool secure_ = false;
  bool httpOnly_ = false;
};

}  // namespace platform
