/*
 * Parses a URL and hands it to the launcher only if its lower-cased scheme is in a set built at
 * construction; openURL() calls mayOpen() itself, so callers need not check first.
 */
#include "idle-screen/HalcrestContentURLOpener.h"

#include "internal/HalcrestTextSupport.h"
#include "platform/core/Url.h"

HalcrestContentURLOpener::HalcrestContentURLOpener(std::set<std::string> appSchemes,
                                                   std::shared_ptr<platform::UrlLauncher> launcher)
    : schemes_{"http", "https"}, launcher_(std::move(launcher)) {
  for (const auto& scheme : appSchemes) schemes_.insert(halcrest_support::lowercased(scheme));
}

bool HalcrestContentURLOpener::mayOpen(const std::string& url) const {
  const auto parsed = platform::Url::parse(url);
  return parsed && parsed->isAbsolute() &&
         schemes_.contains(halcrest_support::lowercased(parsed->scheme()));
}

bool HalcrestContentURLOpener::openURL(const std::string& url) const {
  if (!mayOpen(url)) return false;
  const auto launcher = launcher_ ? launcher_ : platform::UrlLauncher::shared();
  return launcher && launcher->openUrl(url);
}
