#pragma once

#include <memory>
#include <string>

#include "platform/core/Format.h"

namespace platform {
class Image;
class ImageView;
}  // namespace platform

// The texts and images of the idle-screen settings screens: texts from the app's main string
// table (the key itself when the table lacks it), images from the app's resources.
std::string halcrestSettingsText(const std::string& key);

// A localised format filled with its arguments.
template <class... Args>
std::string halcrestSettingsFormat(const std::string& key, const Args&... args) {
  return platform::format(halcrestSettingsText(key), args...);
}

std::shared_ptr<const platform::Image> halcrestSettingsImage(const std::string& name);

// An image view of the named image at its own size; its accessibility identifier is the name,
// so that what a row shows can be told apart without pixels.
std::shared_ptr<platform::ImageView> halcrestSettingsImageView(const std::string& name);
