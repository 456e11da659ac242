#pragma once

#include <cstdint>

#include "halcrest_user_settings_root.pb.h"

namespace halcrest {

// The first entry with the setting id; when there is none and createIfNotFound is set, a new
// disabled entry appended for it; else null.
UserSetting* settingWithSettingId(UserSettings& settings, int32_t settingId,
                                  bool createIfNotFound = false);
const UserSetting* settingWithSettingId(const UserSettings& settings, int32_t settingId);
// Sets enabled on the first entry with the id, appending one when there is none.
void setEnabledForSettingId(UserSettings& settings, bool enabled, int32_t settingId);

}  // namespace halcrest
