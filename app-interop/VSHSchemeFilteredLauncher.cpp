/*
 * Puts a scheme check in front of another launcher, both when asked whether a URL can open and
 * when opening it.
 */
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

std::optional<platform::Error> VSHSchemeFilteredLauncher::launch(const std::string& url) {
  if (!isAllowed(url))
    return platform::Error::make(kErrorDomain, kNoProgram, "This kind of link is not opened.");
  // Filled in beforehand, so a failed launch still has an error to return if the inner launcher
  // sets none.
  platform::Error error(kErrorDomain, kNotStarted);
  if (launcher_->openUrl(url, &error)) return std::nullopt;
  return error;
}
