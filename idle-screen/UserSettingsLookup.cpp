/*
 * Finds entries of the settings message by id with a linear search, so with duplicate ids the
 * first one counts. The pointers returned lead into the message itself: writing through them
 * changes it, and they must not outlive it.
 */
#include "idle-screen/UserSettingsLookup.h"

namespace halcrest {

UserSetting* settingWithSettingId(UserSettings& settings, int32_t settingId,
                                  bool createIfNotFound) {
  for (auto& setting : *settings.mutable_usersetting())
    if (setting.settingid() == settingId) return &setting;
  if (!createIfNotFound) return nullptr;
  auto* setting = settings.add_usersetting();
  setting->set_settingid(settingId);
  setting->set_enabled(false);
  return setting;
}

const UserSetting* settingWithSettingId(const UserSettings& settings, int32_t settingId) {
  for (const auto& setting : settings.usersetting())
    if (setting.settingid() == settingId) return &setting;
  return nullptr;
}

void setEnabledForSettingId(UserSettings& settings, bool enabled, int32_t settingId) {
  // Asking for creation means the result is never null here.
  settingWithSettingId(settings, settingId, true)->set_enabled(enabled);
}

}  // namespace halcrest
