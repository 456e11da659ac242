#include "app-interop/VSHSchemeFilteredLauncher.h"

#include "platform/core/Text.h"

VSHSchemeFilteredLauncher::VSHSchemeFilteredLauncher(
    std::shared_ptr<platform::UrlLauncher> launcher, std::set<std::string> allowedSchemes)
    : launcher_(std::move(launcher)) {
  for (const auto& scheme : allowedSchemes)
    allowedSchemes_.insert(platform::asciiLowercased(scheme));
}

bool VSHSchemeFilteredLauncher::isAllowed(const std::string& url) const {
  const std::size_t colon = url.find(':');
  return colon != std::string::npos && colon > 0 &&
         allowedSchemes_.count(platform::asciiLowercased(url.substr(0, colon))) > 0;
}

bool VSHSchemeFilteredLauncher::canOpenUrl(const std::string& url) {
  return isAllowed(url) && launcher_->canOpenUrl(url);
}

bool VSHSchemeFilteredLauncher::openUrl(const std::string& url) {
  return isAllowed(url) && launcher_->openUrl(url);
}
