#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"

// The navigation library's group of the toolkit's resources: images and strings from its bundle
// "VeltraKitUINavigation.bundle", fonts and colours from the shared resources.
class VELUINavigationResources {
 public:
  static std::shared_ptr<const platform::Image> imageWithResourceName(const std::string& name);
  static std::shared_ptr<const platform::Image> imageForFloatingHeader();
  static std::shared_ptr<const platform::Image> imageForSmallNavigationBarBackground();
  static std::shared_ptr<const platform::Image> imageForSmallNavigationBarLandscapeBackground();
  static std::shared_ptr<const platform::Image> imageForLargeNavigationBarBackground();
  static std::shared_ptr<const platform::Image> imageForLargeNavigationBarLandscapeBackground();
  static std::shared_ptr<const platform::Image> imageForNavigationBarBottomShadow();
  // "navbar_back" for the normal state, none for the others.
  static std::shared_ptr<const platform::Image> imageForNavigationBarBackButton(
      std::uint32_t state);
  static std::shared_ptr<const platform::Image> imageForNavigationBarButtonBackground(
      std::uint32_t state);

  static platform::Font fontForNavigationBarTitle();
  static platform::Font fontForNavigationBarLandscapeTitle();
  static platform::Font fontForNavigationBarButtonTitle();

  static platform::Color colorForViewBackground();
  static platform::Color colorForNavigationBarTitle();
  static platform::Color colorForNavigationBarButtonTitle();

  static std::string stringForId(std::size_t id);
  static std::string backString() { return stringForId(0); }

  // Room a full-screen header leaves above its content for the status bar.
  static float statusBarOffset();
};
