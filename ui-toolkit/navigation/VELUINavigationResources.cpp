#include "ui-toolkit/navigation/VELUINavigationResources.h"

#include <array>
#include <optional>

#include "loom/LMCore.h"
#include "platform/core/Bundle.h"

namespace {

constexpr const char* kBundleName = "VeltraKitUINavigation.bundle";
constexpr std::array<const char*, 2> kStringKeys = {"BackButton",
                                                    "VeltraKitUINavigationBackButton"};

const std::optional<platform::Bundle>& navigationBundle() {
  static const auto bundle = platform::Bundle::named(kBundleName);
  return bundle;
}

platform::Font fontNamed(const char* name, float size) {
  return platform::Font::withName(name, size).value_or(platform::Font::systemFont(size));
}

}  // namespace

std::shared_ptr<const platform::Image> VELUINavigationResources::imageWithResourceName(
    const std::string& name) {
  const auto& bundle = navigationBundle();
  if (!bundle) return nullptr;
  return platform::Image::named(name, *bundle, LMMainScreenScale());
}

std::shared_ptr<const platform::Image> VELUINavigationResources::imageForFloatingHeader() {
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
  return state == 0 ? imageWithResourceName("navbar_back") : nullptr;
}

std::shared_ptr<const platform::Image>
VELUINavigationResources::imageForNavigationBarButtonBackground(std::uint32_t state) {
  constexpr std::uint32_t kHighlighted = 1;
  if (state & kHighlighted) {
    return LMMidpointStretchableImage(imageWithResourceName("navbar_button_highlighted"));
  }
  if (state == 0) return LMMidpointStretchableImage(imageWithResourceName("navbar_button"));
  return nullptr;
}

platform::Font VELUINavigationResources::fontForNavigationBarTitle() {
  return fontNamed("HelveticaNeue-Medium", 21);
}

platform::Font VELUINavigationResources::fontForNavigationBarLandscapeTitle() {
  return fontNamed("HelveticaNeue-Medium", 17);
}

platform::Font VELUINavigationResources::fontForNavigationBarButtonTitle() {
  return fontNamed("HelveticaNeue-Bold", 13);
}

platform::Color VELUINavigationResources::colorForViewBackground() {
  return platform::Color::white(238.0f / 255.0f);
}

platform::Color VELUINavigationResources::colorForNavigationBarTitle() {
  return platform::Color::white(0.2f);
}

platform::Color VELUINavigationResources::colorForNavigationBarButtonTitle() {
  return platform::Color::white(1.0f / 3.0f);
}

std::string VELUINavigationResources::stringForId(std::size_t id) {
  const std::string key = kStringKeys.at(id);
  const auto& bundle = navigationBundle();
  if (!bundle) return key;
  return bundle->localizedString(key, {}, "VeltraKitUINavigation");
}

float VELUINavigationResources::statusBarOffset() {
  return 20;
}
