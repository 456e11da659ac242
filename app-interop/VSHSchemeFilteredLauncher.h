#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/system/UrlLauncher.h"

// A launcher that passes on only URLs of the given schemes (compared in lower case): links
// from outside never reach a program by a scheme that nobody configured.
class VSHSchemeFilteredLauncher final : public platform::UrlLauncher {
 public:
  VSHSchemeFilteredLauncher(std::shared_ptr<platform::UrlLauncher> launcher,
                            std::set<std::string> allowedSchemes);

  bool isAllowed(const std::string& url) const;
  const std::set<std::string>& allowedSchemes() const { return allowedSchemes_; }

  bool canOpenUrl(const std::string& url) override;

 protected:
  std::optional<platform::Error> launch(const std::string& url) override;

 private:
  std::shared_ptr<platform::UrlLauncher> launcher_;
  std::set<std::string> allowedSchemes_;
};
