#pragma once

#include <memory>
#include <string>

#include "platform/core/Format.h"
#include "platform/gfx/Image.h"

// The app's images and texts: images of the main bundle (at the screen's scale), texts of the
// main string table.

std::shared_ptr<const platform::Image> AppImageNamed(const std::string& name);

// The name of the kind of device the app runs on, for texts such as "Open the settings of your
// %@".
std::string AppLocalizedDeviceModel();

// The text for the key; the key itself when the table lacks it.
std::string AppLocalizedString(const std::string& key);

// A key whose text is a format, filled with the arguments.
template <class... Args>
std::string AppLocalizedFormat(const std::string& key, const Args&... args) {
  return platform::format(AppLocalizedString(key), args...);
}
