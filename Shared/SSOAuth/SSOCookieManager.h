#pragma once

// Keeps the sign-in page's cookies apart from the app's while the page is shown.
class SSOCookieManager {
 public:
  virtual ~SSOCookieManager() = default;
  virtual void swapOutCookies() = 0;
  virtual void swapInCookies() = 0;
};
