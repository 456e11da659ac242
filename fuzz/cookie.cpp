// "Set-Cookie" fields of an HTTP response (one per NUL-separated piece) as the cookie jar
// takes them, and the "Cookie" field it sends back.
#include <algorithm>

#include "fuzz/FuzzSupport.h"
#include "platform/net/HttpCookie.h"
#include "toolbox/VXTCookieStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto url = *platform::Url::parse("https://www.example.com/accounts/login?next=1");
  platform::HttpHeaders headers;
  for (auto& field : fuzz::messages(data, size)) {
    (void)platform::HttpCookie::parseDate(field);
    headers.append("Set-Cookie", std::move(field));
  }
  const auto cookies = platform::HttpCookie::cookiesFromResponseHeaders(headers, url);
  VXTCookieStorage storage;
  storage.setCookies(cookies);
  for (const auto& cookie : cookies) (void)cookie.description();
  const auto sent = platform::HttpCookie::requestHeaderFields(storage.cookiesForURL(url));
  for (const auto& [name, value] : sent.fields()) {
    const bool plain = std::none_of(value.begin(), value.end(), [](unsigned char c) {
      return (c < 0x20 && c != '\t') || c == 0x7f;
    });
    fuzz::check(plain, "a Cookie field holds no control characters that could split the request");
  }
  return 0;
}
