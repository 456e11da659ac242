/*
 * Supplies fixed colours, fonts and sizes, some of them chosen by whether the device is a tablet,
 * and builds the main action button. The values are computed on each call, except the legacy
 * header height, which is shared state: AppSetLegacyHeaderHeightForSystemVersion stores it and
 * AppLegacyHeaderHeight reads it. Reading it before it is set yields 0.
 */
#include "App/Classes/UI/AppStyle.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "App/Classes/UI/CenteringView.h"
#include "App/Classes/UI/PaddingView.h"
#include "platform/ui/Button.h"
#include "ui-toolkit/common/VELButton.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

constexpr const char* kHelveticaNeue = "Helvetica Neue";
constexpr const char* kHelveticaNeueLight = "HelveticaNeue-Light";
constexpr float kPrimaryButtonSidePadding = 8;
constexpr float kLegacyHeaderHeight = 20;

// Atomic, so that a read on one thread during the store on another is no data race.
std::atomic<float> legacyHeaderHeight{0};

// The tablet value comes first: byIdiom(45, 20) is 45 on a tablet and 20 on a phone.
float byIdiom(float tablet, float phone) {
  return VELIsPadIdiom() ? tablet : phone;
}

// Accent, shaded cells and banner share this blue, so a change here shows in all three; the link
// colours have their own values.
platform::Color appBlue() {
  return platform::Color::rgba(0.298f, 0.553f, 0.976f);
}

// Compares dotted version texts part by part as numbers ("10.0" is after "7.0"); missing parts
// count as 0.
int compareVersions(std::string_view a, std::string_view b) {
  // Runs until both texts are used up, so "7" against "7.0" compares 7 with 7, then 0 with 0, and
  // ends as equal.
  while (!a.empty() || !b.empty()) {
    // Takes the first part off the text it is given and returns it as a number, so each call moves
    // on to the next part.
    const auto part = [](std::string_view& text) {
      const std::size_t dot = text.find('.');
      // Copied into a string because strtol needs a terminating null, which a string_view does not
      // promise.
      const std::string piece(text.substr(0, dot));
      text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
      return std::strtol(piece.c_str(), nullptr, 10);
    };
    const long left = part(a);
    const long right = part(b);
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

// Shared by both AppPrimaryButtonView overloads, which differ in how the tap is wired. Callers get
// the outer padding view, not the button, so the action has to be attached beforehand.
std::shared_ptr<platform::View> wrapPrimaryButton(const std::shared_ptr<VELButton>& button,
                                                  const std::string& title) {
  button->setTitle(title, platform::ControlStateNormal);
  auto centering = platform::View::make<CenteringView>({}, button);
  return platform::View::make<PaddingView>(
      {}, centering,
      platform::EdgeInsets{0, kPrimaryButtonSidePadding, 0, kPrimaryButtonSidePadding});
}

}  // namespace

platform::Color AppBackgroundColor() {
  return platform::Color::white(1);
}
platform::Color AppLightTextColor() {
  return platform::Color::white(1);
}
platform::Color AppBodyTextColor() {
  return platform::Color::white(0.4f);
}
platform::Color AppCaptionTextColor() {
  return platform::Color::white(0.6f);
}
platform::Color AppPlaceholderTextColor() {
  return platform::Color::white(0.7f);
}
platform::Color AppAccentColor() {
  return appBlue();
}
platform::Color AppShadedCellColor() {
  return appBlue();
}
platform::Color AppBannerColor() {
  return appBlue();
}
platform::Color AppLinkColor() {
  return platform::Color::rgba(0.318f, 0.565f, 0.953f);
}
platform::Color AppLinkPressedColor() {
  return platform::Color::rgba(0.212f, 0.412f, 0.718f);
}

platform::Font AppSmallTextFont() {
  return VELResources::fontWithName(kHelveticaNeue, 12);
}
platform::Font AppTextFont() {
  return VELResources::fontWithName(kHelveticaNeue, 15);
}
platform::Font AppLargeTextFont() {
  return VELResources::fontWithName(kHelveticaNeue, 17);
}
platform::Font AppSystemTextFont() {
  return platform::Font::systemFont(17);
}
platform::Font AppTitleFont() {
  return VELResources::fontWithName(kHelveticaNeueLight, byIdiom(37, 24));
}
platform::Font AppBodyFont() {
  return VELResources::fontWithName(kHelveticaNeueLight, byIdiom(22, 19));
}

float AppVerticalSpacing() {
  return byIdiom(45, 20);
}
float AppMaxContentWidth() {
  return byIdiom(510, 296);
}
float AppNarrowContentWidth() {
  // On a phone this equals AppMaxContentWidth, 296; only on a tablet is it narrower, 373 against
  // 510.
  return byIdiom(373, 296);
}

float AppLegacyHeaderHeight() {
  return legacyHeaderHeight.load();
}

void AppSetLegacyHeaderHeightForSystemVersion(const std::string& systemVersion) {
  // "6.1.3" differs at the first part, 6 < 7, and gives 20; "7.0" and "10.0" give 0.
  legacyHeaderHeight.store(compareVersions(systemVersion, "7.0") < 0 ? kLegacyHeaderHeight : 0);
}

std::shared_ptr<platform::View> AppPrimaryButtonView(
    const std::string& title, const std::shared_ptr<platform::Responder>& target,
    const std::string& action) {
  auto button = VELButton::primaryActionButton();
  button->addTarget(target, action, platform::ControlEventTouchUpInside);
  return wrapPrimaryButton(button, title);
}

std::shared_ptr<platform::View> AppPrimaryButtonView(const std::string& title,
                                                     platform::Control::Handler action) {
  auto button = VELButton::primaryActionButton();
  button->addHandler(std::move(action), platform::ControlEventTouchUpInside);
  return wrapPrimaryButton(button, title);
}
