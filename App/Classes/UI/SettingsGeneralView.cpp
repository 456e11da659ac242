/*
 * Creates the page's subviews once in setUp and gives them their frames in layoutSubviews. The
 * make helpers each style one kind of control, add it to the scroll view and return it for setUp
 * to store. Layout then walks down the column with a running y, measuring the controls at the
 * column width, and ends by setting the content size from the y it reached. It uses the stored
 * views without checks, so setUp has to come first.
 */
#include "App/Classes/UI/SettingsGeneralView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "platform/ui/Control.h"

namespace {

constexpr float kTitleFontSize = 17;
constexpr float kUnbounded = std::numeric_limits<float>::max();

// Fixes the width and leaves the height open, so text that wraps at that width reports its full
// height.
float fittingHeight(const platform::View& view, float width) {
  return view.sizeThatFits({width, kUnbounded}).height;
}

}  // namespace

void SettingsGeneralView::setUp(const platform::Rect& frame) {
  platform::ScrollView::setUp(frame);
  setBackgroundColor(AppBackgroundColor());
  buildVersionTitleLabel_ = makeTitleLabel("DEVICE_SETTINGS_BUILD");
  buildVersionLabel_ = makeValueLabel();
  countryCodeTitleLabel_ = makeTitleLabel("DEVICE_SETTINGS_COUNTRY_CODE");
  countryCodeLabel_ = makeValueLabel();
  macAddressTitleLabel_ = makeTitleLabel("DEVICE_SETTINGS_MAC_ADDRESS");
  macAddressLabel_ = makeValueLabel();
  ipAddressTitleLabel_ = makeTitleLabel("DEVICE_SETTINGS_IP_ADDRESS");
  ipAddressLabel_ = makeValueLabel();
  sendCrashReportsCheckboxView_ = makeCheckbox("DEVICE_SETTINGS_SEND_CRASHES_CHECKBOX");
  sendDeviceIDCheckboxView_ = makeCheckbox("DEVICE_SETTINGS_SEND_DEVICE_ID_CHECKBOX");
  openSourceLicensesButton_ = makeLink("DEVICE_SETTINGS_OPEN_SOURCE_LICENSES_LINK");
  otherLicensesButton_ = makeLink("DEVICE_SETTINGS_OTHER_LICENSES_LINK");
  checkForOffersButton_ = makeActionButton(VELButton::primaryActionButton(), "CHECK_OFFERS_BUTTON");
  rebootButton_ = makeActionButton(VELButton::destructiveActionButton(), "REBOOT_BUTTON");
  resetButton_ = makeActionButton(VELButton::destructiveActionButton(), "RESET_BUTTON");
}

std::shared_ptr<platform::Label> SettingsGeneralView::makeTitleLabel(const std::string& key) {
  auto label = platform::View::make<platform::Label>();
  label->setFont(platform::Font::boldSystemFont(kTitleFontSize));
  label->setBackgroundColor(AppBackgroundColor());
  label->setText(AppLocalizedString(key));
  addSubview(label);
  return label;
}

// The label starts without text; until a country code is set, this is what keeps the country rows
// hidden.
std::shared_ptr<platform::Label> SettingsGeneralView::makeValueLabel() {
  auto label = platform::View::make<platform::Label>();
  label->setFont(AppLargeTextFont());
  label->setBackgroundColor(AppBackgroundColor());
  addSubview(label);
  return label;
}

std::shared_ptr<CheckboxView> SettingsGeneralView::makeCheckbox(const std::string& key) {
  auto checkbox = platform::View::make<CheckboxView>();
  checkbox->textView()->setFont(AppTextFont());
  checkbox->textView()->setText(AppLocalizedString(key));
  addSubview(checkbox);
  return checkbox;
}

std::shared_ptr<platform::Button> SettingsGeneralView::makeLink(const std::string& key) {
  auto link = platform::Button::make(platform::ButtonType::Custom);
  link->setTitle(AppLocalizedString(key), platform::ControlStateNormal);
  link->setTitleColor(AppLinkColor(), platform::ControlStateNormal);
  link->setTitleColor(AppLinkPressedColor(), platform::ControlStateHighlighted);
  link->titleLabel()->setFont(AppTextFont());
  link->setBackgroundColor(AppBackgroundColor());
  addSubview(link);
  return link;
}

// The caller passes a button already made in its primary or destructive style, so only the title
// is set here.
std::shared_ptr<VELButton> SettingsGeneralView::makeActionButton(std::shared_ptr<VELButton> button,
                                                                 const std::string& key) {
  button->setTitle(AppLocalizedString(key), platform::ControlStateNormal);
  addSubview(button);
  return button;
}

void SettingsGeneralView::layoutSubviews() {
  platform::ScrollView::layoutSubviews();
  const float viewWidth = bounds().size.width;
  // kSideMargins covers both sides together. A view 320 wide, with a narrow content width of at
  // least 320, gets a column of 304 that starts at x = 8; a wider view keeps the narrow width and
  // centres it.
  const float width = std::min(AppNarrowContentWidth(), viewWidth) - kSideMargins;
  const float x = std::round((viewWidth - width) / 2);
  float y = kSpacing;
  const auto place = [&](platform::View& view, float height) {
    view.setFrame({x, y, width, height});
    y += height;
  };
  // With y at 20 and both labels 21 high, the title ends at 41, the value runs from 44 to 65, and
  // the next row starts at 85.
  const auto placeRow = [&](platform::Label& title, platform::Label& value) {
    place(title, fittingHeight(title, width));
    y += kValueGap;
    place(value, fittingHeight(value, width));
    y += kSpacing;
  };

  placeRow(*buildVersionTitleLabel_, *buildVersionLabel_);
  // Decided again in each layout pass, so a changed country code shows or hides its rows at the
  // next one. Both hidden flags are set either way, and when the rows are skipped y does not move,
  // so the MAC address closes the gap.
  const bool showsCountry = !countryCodeLabel_->text().empty();
  countryCodeTitleLabel_->setHidden(!showsCountry);
  countryCodeLabel_->setHidden(!showsCountry);
  if (showsCountry) placeRow(*countryCodeTitleLabel_, *countryCodeLabel_);
  placeRow(*macAddressTitleLabel_, *macAddressLabel_);
  placeRow(*ipAddressTitleLabel_, *ipAddressLabel_);

  place(*sendCrashReportsCheckboxView_, fittingHeight(*sendCrashReportsCheckboxView_, width));
  place(*sendDeviceIDCheckboxView_, fittingHeight(*sendDeviceIDCheckboxView_, width));
  y += kSpacing;
  // A link takes its fitting height or 44, whichever is larger, which keeps a short one-line title
  // easy to tap. The two links follow each other without a gap.
  place(*openSourceLicensesButton_,
        std::max(kMinimumLinkHeight, fittingHeight(*openSourceLicensesButton_, width)));
  place(*otherLicensesButton_,
        std::max(kMinimumLinkHeight, fittingHeight(*otherLicensesButton_, width)));

  // All three buttons take the height of the tallest, so a title that needs more room in one
  // language does not leave them uneven.
  const float buttonHeight =
      std::max({fittingHeight(*checkForOffersButton_, width), fittingHeight(*rebootButton_, width),
                fittingHeight(*resetButton_, width)});
  for (const auto& button : {checkForOffersButton_, rebootButton_, resetButton_}) {
    y += kSpacing;
    place(*button, buttonHeight);
  }
  // The last button has no gap after it yet, so one more is added to give the page the same space
  // at the bottom as at the top.
  setContentSize({viewWidth, y + kSpacing});
}
