/*
 * Collects app names, store ids and tags into a whitelist and a blacklist, then answers per app
 * whether it is enabled. The add calls only grow the sets, so their order doesn't matter and
 * repeated values collapse.
 */
#include "app-interop/VSHOpenInAppControllerConfig.h"

namespace {

void addAll(std::set<std::string>& set, const std::vector<std::string>& values) {
  set.insert(values.begin(), values.end());
}

}  // namespace

void VSHOpenInAppControllerConfig::whitelistAppWithNames(const std::vector<std::string>& names) {
  addAll(whitelisted_.names, names);
}

void VSHOpenInAppControllerConfig::whitelistAppWithStoreIDs(
    const std::vector<std::string>& storeIds) {
  addAll(whitelisted_.storeIds, storeIds);
}

void VSHOpenInAppControllerConfig::whitelistAppWithTags(const std::vector<std::string>& tags) {
  addAll(whitelisted_.tags, tags);
}

void VSHOpenInAppControllerConfig::blacklistAppWithNames(const std::vector<std::string>& names) {
  addAll(blacklisted_.names, names);
}

void VSHOpenInAppControllerConfig::blacklistAppWithStoreIDs(
    const std::vector<std::string>& storeIds) {
  addAll(blacklisted_.storeIds, storeIds);
}

void VSHOpenInAppControllerConfig::blacklistAppWithTags(const std::vector<std::string>& tags) {
  addAll(blacklisted_.tags, tags);
}

// One matching criterion is enough. An app without a store id skips that test, since there is no
// value to dereference.
bool VSHOpenInAppControllerConfig::Lists::holds(const VSHApp& app) const {
  return names.count(app.name()) > 0 || (app.storeId() && storeIds.count(*app.storeId()) > 0) ||
         app.hasAnyOfTags(tags);
}

// With all apps off, tag "news" whitelisted and name "A" blacklisted, a "news" app named "A" is
// refused and one named "B" passes.
bool VSHOpenInAppControllerConfig::isVSHAppEnabled(const VSHApp& app) const {
  if (blacklisted_.holds(app)) return false;
  return areAllAppsEnabled_ || whitelisted_.holds(app);
}
