/*
 * Joins a scheme, a host constant and a fixed path into each address; the offers address alone
 * takes input, escaped and appended last.
 */
#include "App/Classes/App/AppWebPages.h"

#include "platform/core/Url.h"

std::string AppWebPages::learnPageURL() {
  return std::string("http://") + kProductSiteHost + "/learn";
}

std::string AppWebPages::appsPageURL() {
  return std::string("http://") + kProductSiteHost + "/apps";
}

std::string AppWebPages::offersPageURL(const std::string& code) {
  return std::string("https://") + kOffersHost + "/kestrelbox/offers/#code/" +
         platform::Url::percentEncode(code);
}
