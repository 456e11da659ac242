/*
 * Maps fixed resource names to images, strings, fonts and colours for the navigation views. Image
 * getters go through imageWithResourceName, which ties each lookup to one bundle; strings use the
 * same bundle, while fonts and text colours come from the shared resources object. No results are
 * kept here, so each call looks its resource up again.
 */
#include "ui-toolkit/navigation/VELUINavigationResources.h"

#include <array>

#include "loom/LMCore.h"
#include "ui-toolkit/common/VELLayoutConstants.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

constexpr const char* kBundleName = "VeltraKitUINavigation.bundle";
// The position is the id taken by stringForId. backString() passes 0, so "BackButton" must stay
// first and new keys belong at the end.
constexpr std::array<const char*, 2> kStringKeys = {"BackButton",
                                                    "VeltraKitUINavigationBackButton"};

// Dereferenced without a null test, so the shared instance must exist before any getter here is
// used.
const VELResources& resources() {
  return *VELResources::sharedInstance();
}

}  // namespace

std::shared_ptr<const platform::Image> VELUINavigationResources::imageWithResourceName(
    const std::string& name) {
  return resources().imageWithResourceName(name, std::string(kBundleName));
}

std::shared_ptr<const platform::Image> VELUINavigationResources::imageForFloatingHeader() {
  // Goes through LMMidpointStretchableImage, as the button backgrounds do; the navbar_full images
  // are handed over as loaded.
  return LMMidpointStretchableImage(imageWithResourceName("navbar_floating"));
}

std::shared_ptr<const platform::Image>
VELUINavigationResources::imageForSmallNavigationBarBackground() {
  return imageWithResourceName("navbar_full");
}

std::shared_ptr<const platform::Image>
VELUINavigationResources::imageForSmallNavigationBarLandscapeBackground() {
  return imageWithResourceName("navbar_full_landscape");
}

std::shared_ptr<const platform::Image>
VELUINavigationResources::imageForLargeNavigationBarBackground() {
  return imageWithResourceName("navbar_full_80");
}

std::shared_ptr<const platform::Image>
VELUINavigationResources::imageForLargeNavigationBarLandscapeBackground() {
  return imageWithResourceName("navbar_full_landscape_80");
}

std::shared_ptr<const platform::Image>
VELUINavigationResources::imageForNavigationBarBottomShadow() {
  return imageWithResourceName("navbar_shadow");
}

std::shared_ptr<const platform::Image> VELUINavigationResources::imageForNavigationBarBackButton(
    std::uint32_t state) {
  // Compared as a whole value rather than bit by bit, so any set bit gives null.
  return state == 0 ? imageWithResourceName("navbar_back") : nullptr;
}

std::shared_ptr<const platform::Image>
VELUINavigationResources::imageForNavigationBarButtonBackground(std::uint32_t state) {
  constexpr std::uint32_t kHighlighted = 1;
  // Tested as a bit, before the exact test for 0, so combined states still count as highlighted: 3
  // & 1 is 1. State 2 matches neither test and gives null, which callers must expect.
  if (state & kHighlighted) {
    return LMMidpointStretchableImage(imageWithResourceName("navbar_button_highlighted"));
  }
  if (state == 0) return LMMidpointStretchableImage(imageWithResourceName("navbar_button"));
  return nullptr;
}

platform::Font VELUINavigationResources::fontForNavigationBarTitle() {
  return resources().headerFontWithSize(21);
}

platform::Font VELUINavigationResources::fontForNavigationBarLandscapeTitle() {
  return resources().headerFontWithSize(17);
}

platform::Font VELUINavigationResources::fontForNavigationBarButtonTitle() {
  return resources().boldTextFontWithSize(13);
}

platform::Color VELUINavigationResources::colorForViewBackground() {
  // The float suffixes matter: 238.0f / 255.0f is about 0.933, while integer division would give
  // 0.
  return platform::Color::white(238.0f / 255.0f);
}

platform::Color VELUINavigationResources::colorForNavigationBarTitle() {
  return resources().darkTextColor();
}

platform::Color VELUINavigationResources::colorForNavigationBarButtonTitle() {
  return resources().mediumTextColor();
}

std::string VELUINavigationResources::stringForId(std::size_t id) {
  // at() checks the range, so an id of 2 or more throws std::out_of_range instead of reading past
  // the array.
  const std::string key = kStringKeys.at(id);
  // A string missing from the bundle falls back to its key, so the caller gets "BackButton" rather
  // than an empty text.
  return resources().stringForKey(key, kBundleName).value_or(key);
}

float VELUINavigationResources::statusBarOffset() {
  return VELStatusBarOffset();
}
