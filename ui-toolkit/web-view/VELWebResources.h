/*
 * Static access to the images and strings the web screens show, with no state of its own.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/gfx/Image.h"

// The web library's group of the toolkit's resources, from its bundle "VeltraKitWeb.bundle".
class VELWebResources {
 public:
  static std::shared_ptr<const platform::Image> webImageWithResourceName(const std::string& name);
  static std::shared_ptr<const platform::Image> webClose();
  static std::shared_ptr<const platform::Image> webShadow();
  static std::shared_ptr<const platform::Image> webBackImage();
  static std::shared_ptr<const platform::Image> webBackImageDisabled();
  static std::shared_ptr<const platform::Image> webForwardImage();
  static std::shared_ptr<const platform::Image> webForwardImageDisabled();
  static std::shared_ptr<const platform::Image> webReloadImage();
  static std::shared_ptr<const platform::Image> webActionImage();

  // The id is an index into the key table in the source file, so it must be below the table's size
  // or the call throws std::out_of_range. A missing string yields its key.
  static std::string webStringForId(std::size_t id);
  static std::string webLoadingString() { return webStringForId(0); }
};
