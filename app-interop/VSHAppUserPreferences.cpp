/*
 * Treats an app as on unless its name is in the stored list. Each call reads the list afresh from
 * user defaults, so no copy can go stale here.
 */
#include "app-interop/VSHAppUserPreferences.h"

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

namespace {

platform::Json switchedOffNames() {
  const auto stored =
      platform::UserDefaults::standard()->objectForKey(VSHAppUserPreferences::kPreferencesKey);
  // A missing value, or one that is not an array, reads as an empty list: all apps count as on.
  return stored && stored->is_array() ? *stored : platform::Json::array();
}

}  // namespace

const VSHAppUserPreferences& VSHAppUserPreferences::classObject() {
  static const VSHAppUserPreferences object;
  return object;
}

bool VSHAppUserPreferences::isAppEnabled(const VSHApp& app) {
  const auto names = switchedOffNames();
  return std::find(names.begin(), names.end(), platform::Json(app.name())) == names.end();
}

void VSHAppUserPreferences::setAppEnabled(const VSHApp& app, bool enabled) {
  // Besides sparing a write, this keeps a name from entering the list twice.
  if (enabled == isAppEnabled(app)) return;
  auto names = switchedOffNames();
  if (enabled) {
    names.erase(std::remove(names.begin(), names.end(), platform::Json(app.name())), names.end());
  } else {
    names.push_back(app.name());
  }
  const auto defaults = platform::UserDefaults::standard();
  defaults->setObject(kPreferencesKey, std::move(names));
  defaults->synchronize();
  // Posted after the store, so an observer that asks isAppEnabled at once gets the new answer.
  platform::NotificationCenter::defaultCenter().post(kAppUserPreferencesNotification,
                                                     &classObject());
}
