#include "idle-screen/HalcrestContentURLOpener.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Url.h"

namespace {

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

HalcrestContentURLOpener::HalcrestContentURLOpener(std::set<std::string> appSchemes,
                                                   std::shared_ptr<platform::UrlLauncher> launcher)
    : schemes_{"http", "https"}, launcher_(std::move(launcher)) {
  for (const auto& scheme : appSchemes) schemes_.insert(lowercased(scheme));
}

bool HalcrestContentURLOpener::mayOpen(const std::string& url) const {
  const auto parsed = platform::Url::parse(url);
  return parsed && parsed->isAbsolute() && schemes_.contains(lowercased(parsed->scheme()));
}

bool HalcrestContentURLOpener::openURL(const std::string& url) const {
  if (!mayOpen(url)) return false;
  const auto launcher = launcher_ ? launcher_ : platform::UrlLauncher::shared();
  return launcher && launcher->openUrl(url);
}
