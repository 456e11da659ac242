/*
 * Holds a default for all apps plus two sets of exceptions, filled by the add calls and read by
 * the per-app check. An app that neither set holds gets the default.
 */
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app-interop/VSHApp.h"

// Which known apps a controller enables: by name, store id or tag, blacklists first.
class VSHOpenInAppControllerConfig {
 public:
  explicit VSHOpenInAppControllerConfig(bool allAppsEnabled) : areAllAppsEnabled_(allAppsEnabled) {}

  bool areAllAppsEnabled() const { return areAllAppsEnabled_; }
  void whitelistAppWithNames(const std::vector<std::string>& names);
  void whitelistAppWithStoreIDs(const std::vector<std::string>& storeIds);
  void whitelistAppWithTags(const std::vector<std::string>& tags);
  void blacklistAppWithNames(const std::vector<std::string>& names);
  void blacklistAppWithStoreIDs(const std::vector<std::string>& storeIds);
  void blacklistAppWithTags(const std::vector<std::string>& tags);

  bool isVSHAppEnabled(const VSHApp& app) const;

 private:
  // Serves as both whitelist and blacklist, so the two match apps by the same rules.
  struct Lists {
    std::set<std::string> names;
    std::set<std::string> storeIds;
    std::set<std::string> tags;
    bool holds(const VSHApp& app) const;
  };

  // When true, the whitelist changes no answer; only the blacklist still counts.
  bool areAllAppsEnabled_;
  Lists whitelisted_;
  Lists blacklisted_;
};
