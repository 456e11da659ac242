#pragma once

#include <string>

// The addresses of the web pages the app opens.
class AppWebPages {
 public:
  static constexpr const char* kProductSiteHost = "www.kestrelbox.example";
  static constexpr const char* kOffersHost = "offers.kestrelbox.example";

  AppWebPages() = delete;

  // The product site's "learn" and "apps" pages (plain http).
  static std::string learnPageURL();
  static std::string appsPageURL();
  // The offers page for a code from a device. The code comes from the device, so it is
  // percent-escaped: it can neither leave the fragment nor point the page elsewhere.
  static std::string offersPageURL(const std::string& code);
};
