/*
 * Gathers the panel library's look in one class of static getters, so that views ask for a role,
 * such as a sidebar item's font, rather than a size or a file name. The named images go through
 * the two lookup functions and the named strings through panelStringForID. Getters with the
 * fennick prefix hold the values of the light appearance.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"

// The panel library's group of the toolkit's resources: images and strings from its bundle
// "VeltraKitPanel.bundle", fonts and colours shared by the panel, the sidebar and the side view.
class VELPanelResources {
 public:
  // The class has no state and is used through its static members, so creating an instance is
  // ruled out.
  VELPanelResources() = delete;

  // The overload without a colour passes no tint on; the one below it hands the tint to the shared
  // lookup along with the name.
  static std::shared_ptr<const platform::Image> panelImageWithResourceName(const std::string& name);
  static std::shared_ptr<const platform::Image> panelImageWithResourceName(
      const std::string& name, const platform::Color& tintColor);

  // The string for the key at the index of the panel's key table.
  static std::string panelStringForID(std::size_t id);
  // The numbers in these four getters are positions in kStringKeys and have to change together
  // with that table.
  static std::string panelManageProfilesString() { return panelStringForID(0); }
  static std::string panelSignInString() { return panelStringForID(1); }
  static std::string panelAccountsButtonAccessibilityLabelString() { return panelStringForID(2); }
  static std::string panelMainOverlayAccessibilityTitleString() { return panelStringForID(3); }

  static platform::Font panelFontForSidebarTitle();
  static platform::Font panelFontForSidebarItem();
  static platform::Font panelFontForSideViewProfileNameLabel();
  static platform::Font panelFontForSideViewItemCellTitle();
  static platform::Font panelFontForSideViewProfileHeaderLabel();
  static platform::Font panelFontForSideViewItemCellSubtitle();
  static platform::Font panelFontForSideViewProfileCellEmail();
  static platform::Font panelFontForSideViewSectionTitle();

  static std::shared_ptr<const platform::Image> panelImageForSettings();
  static std::shared_ptr<const platform::Image> panelHighlightedImageForSettings();
  static std::shared_ptr<const platform::Image> panelCarouselChevron();
  static std::shared_ptr<const platform::Image> manageProfilesGear();
  static std::shared_ptr<const platform::Image> accountCircle();

  static platform::Color panelColorForSidebarBackground();
  static platform::Color panelColorForSidebarItemText();
  // Can be a pattern made from an image, or clear when that image is missing, so don't expect a
  // plain colour with components.
  static platform::Color panelColorForDividerBackground();
  static platform::Color fennickPanelColorForSidebarBackground();
  static platform::Color fennickPanelColorForSidebarItemText();
  static platform::Color fennickPanelColorForSidebarTextHighlight();
  static platform::Color panelColorForSideViewCellText();
  static platform::Color panelColorForSideViewCellTextSubtitle();
  static platform::Color panelColorForSideViewSectionText();
  static platform::Color panelColorForSideViewCellSelectedBackground();
  static platform::Color panelColorForSideViewItemSectionHeaderView();
  static platform::Color panelColorForCollectionBackground();
};
