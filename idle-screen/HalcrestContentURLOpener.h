#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/system/UrlLauncher.h"

// Opens the action URLs of a card's content, which come from the backend: only http, https and
// the configured app schemes; anything else (file:, script schemes, unknown handlers) is refused.
class HalcrestContentURLOpener {
 public:
  // Null launcher: the shared one.
  HalcrestContentURLOpener(std::set<std::string> appSchemes,
                           std::shared_ptr<platform::UrlLauncher> launcher = nullptr);

  bool mayOpen(const std::string& url) const;
  // False when refused or when nothing opened it.
  bool openURL(const std::string& url) const;

 private:
  std::set<std::string> schemes_;  // lower case
  std::shared_ptr<platform::UrlLauncher> launcher_;
};
