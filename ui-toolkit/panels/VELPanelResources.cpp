/*
 * Supplies the panel's images, strings, fonts and colours, mostly by forwarding to the shared
 * VELResources. Images and strings are looked up under one bundle name, strings by way of an index
 * into a key table. Fonts come from the shared instance by weight and size, while most colours are
 * constants built here. Nothing is cached in this class, so a repeated image, string or font
 * request goes back to the shared instance.
 */
#include "ui-toolkit/panels/VELPanelResources.h"

#include <array>

#include "ui-toolkit/common/VELResources.h"

namespace {

constexpr const char* kBundleName = "VeltraKitPanel.bundle";
// The position of a key is its id: the string getters in the header pass 0 to 3. Add new keys at
// the end, because inserting one earlier would shift the texts of those after it.
constexpr std::array<const char*, 4> kStringKeys = {
    "VeltraKitPanelManageProfiles", "VeltraKitPanelSignIn",
    "VeltraKitPanelAccountsButtonAccessibilityLabel",
    "VeltraKitPanelMainOverlayAccessibilityTitle"};

const VELResources& resources() {
  return *VELResources::sharedInstance();
}

platform::Color grey(float value) {
  return platform::Color::white(value);
}

}  // namespace

std::shared_ptr<const platform::Image> VELPanelResources::panelImageWithResourceName(
    const std::string& name) {
  return resources().imageWithResourceName(name, std::string(kBundleName));
}

std::shared_ptr<const platform::Image> VELPanelResources::panelImageWithResourceName(
    const std::string& name, const platform::Color& tintColor) {
  return resources().imageWithResourceName(name, std::string(kBundleName), tintColor);
}

// An id past the table, such as 4, gives an empty string. A key the bundle has no text for comes
// back as the key itself, so a missing translation shows up on screen rather than as a blank.
std::string VELPanelResources::panelStringForID(std::size_t id) {
  if (id >= kStringKeys.size()) return {};
  const std::string key = kStringKeys[id];
  return resources().stringForKey(key, std::string(kBundleName)).value_or(key);
}

platform::Font VELPanelResources::panelFontForSidebarTitle() {
  return resources().boldTextFontWithSize(14);
}
platform::Font VELPanelResources::panelFontForSidebarItem() {
  return resources().boldTextFontWithSize(14);
}
platform::Font VELPanelResources::panelFontForSideViewProfileNameLabel() {
  return resources().boldTextFontWithSize(14);
}
platform::Font VELPanelResources::panelFontForSideViewItemCellTitle() {
  return resources().textFontWithSize(14);
}
platform::Font VELPanelResources::panelFontForSideViewProfileHeaderLabel() {
  return resources().textFontWithSize(14);
}
platform::Font VELPanelResources::panelFontForSideViewItemCellSubtitle() {
  return resources().textFontWithSize(12);
}
platform::Font VELPanelResources::panelFontForSideViewProfileCellEmail() {
  return resources().textFontWithSize(12);
}
platform::Font VELPanelResources::panelFontForSideViewSectionTitle() {
  return resources().mediumTextFontWithSize(11);
}

std::shared_ptr<const platform::Image> VELPanelResources::panelImageForSettings() {
  return panelImageWithResourceName("ic_settings_sm_lightalt");
}
std::shared_ptr<const platform::Image> VELPanelResources::panelHighlightedImageForSettings() {
  return panelImageWithResourceName("ic_settings_sm_lightreg");
}
std::shared_ptr<const platform::Image> VELPanelResources::panelCarouselChevron() {
  return panelImageWithResourceName("profile_chevron", platform::Color::white(1));
}
std::shared_ptr<const platform::Image> VELPanelResources::manageProfilesGear() {
  return panelImageWithResourceName("ic_manage_profiles", grey(0.4f));
}
std::shared_ptr<const platform::Image> VELPanelResources::accountCircle() {
  return panelImageWithResourceName("ic_account_circle", platform::Color::white(1));
}

platform::Color VELPanelResources::panelColorForSidebarBackground() {
  return grey(38.0f / 255);
}
platform::Color VELPanelResources::panelColorForSidebarItemText() {
  return resources().lightTextColor();
}
platform::Color VELPanelResources::panelColorForDividerBackground() {
  // The divider is an image used as a pattern colour. If the image can't be found the colour is
  // clear, so the divider vanishes instead of the pattern being built from a null image.
  const auto divider = panelImageWithResourceName("divider");
  return divider ? platform::Color::pattern(divider) : platform::Color::clear();
}
platform::Color VELPanelResources::fennickPanelColorForSidebarBackground() {
  return platform::Color::white(1);
}
platform::Color VELPanelResources::fennickPanelColorForSidebarItemText() {
  return grey(68.0f / 255);
}
platform::Color VELPanelResources::fennickPanelColorForSidebarTextHighlight() {
  return platform::Color::rgba(66.0f / 255, 133.0f / 255, 244.0f / 255);
}
platform::Color VELPanelResources::panelColorForSideViewCellText() {
  return grey(0.4f);
}
platform::Color VELPanelResources::panelColorForSideViewCellTextSubtitle() {
  return grey(117.0f / 255);
}
platform::Color VELPanelResources::panelColorForSideViewSectionText() {
  return grey(0.6f);
}
platform::Color VELPanelResources::panelColorForSideViewCellSelectedBackground() {
  return grey(240.0f / 255);
}
platform::Color VELPanelResources::panelColorForSideViewItemSectionHeaderView() {
  return grey(218.0f / 255);
}
platform::Color VELPanelResources::panelColorForCollectionBackground() {
  return platform::Color::white(1);
}
