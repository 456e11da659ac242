#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/text/Font.h"
#include "platform/ui/Control.h"

namespace platform {
class Responder;
class View;
}  // namespace platform

// The looks shared by every screen of the app and of the idle-screen feature. A tablet is a
// device of the pad idiom; everything else counts as a phone. Each call makes a new value.

platform::Color AppBackgroundColor();
platform::Color AppLightTextColor();
platform::Color AppBodyTextColor();
platform::Color AppCaptionTextColor();
platform::Color AppPlaceholderTextColor();
platform::Color AppAccentColor();
platform::Color AppShadedCellColor();
platform::Color AppBannerColor();
platform::Color AppLinkColor();
platform::Color AppLinkPressedColor();

platform::Font AppSmallTextFont();
platform::Font AppTextFont();
platform::Font AppLargeTextFont();
platform::Font AppSystemTextFont();
platform::Font AppTitleFont();
platform::Font AppBodyFont();

// Spacing between the stacked elements of a page.
float AppVerticalSpacing();
// The widest a page's content column gets; views use the smaller of their width and this.
float AppMaxContentWidth();
// The width of form-like content (settings and help blocks).
float AppNarrowContentWidth();

// The section-header height of the idle-screen settings tables: 0 until launch sets it.
float AppLegacyHeaderHeight();
// At launch: 20 on systems before "7.0" (compared numerically, part by part), else 0.
void AppSetLegacyHeaderHeightForSystemVersion(const std::string& systemVersion);

// A screen's main action button: the toolkit's primary action button with the title, in a
// centering view padded 8 points left and right.
std::shared_ptr<platform::View> AppPrimaryButtonView(
    const std::string& title, const std::shared_ptr<platform::Responder>& target,
    const std::string& action);
std::shared_ptr<platform::View> AppPrimaryButtonView(const std::string& title,
                                                     platform::Control::Handler action);

// The same helpers under the names the set-up and start screens use.
inline platform::Font AppSystemFont() {
  return AppSystemTextFont();
}
inline platform::Color AppLinkTextColor() {
  return AppLinkColor();
}
inline platform::Color AppLinkPressedTextColor() {
  return AppLinkPressedColor();
}
inline float AppWideContentWidth() {
  return AppNarrowContentWidth();
}
inline float AppStatusBarOffset() {
  return AppLegacyHeaderHeight();
}
