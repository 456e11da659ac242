/*
 * Builds the Wi-Fi form once and then positions it by hand. didSetUp creates the subviews, the
 * setters change row labels or layout flags, and layoutSubviews walks from top to bottom, placing
 * each visible part under the one before it. Dividers come from a list that grows on demand and is
 * reused between passes, with the surplus hidden at the end of a pass. The keyboard height
 * shortens the scroll view in both setKeyboardHeight and layoutSubviews, so the two must use the
 * same formula.
 */
#include "App/Classes/UI/SetupDeviceWiFiView.h"

#include <cmath>
#include <limits>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "platform/core/Assert.h"
#include "ui-toolkit/common/VELIdiom.h"

namespace {

constexpr float kWiFiRowHeight = 44;
// Space between a text field and the divider below it, also passed to the layout helper as the gap
// above the field.
constexpr float kWiFiFieldGap = 11;

std::shared_ptr<FakeListRowButton> makeRow(const char* identifier) {
  auto row = platform::View::make<FakeListRowButton>({}, true);
  row->setAccessibilityIdentifier(identifier);
  return row;
}

// The closing sizeToFit matters: layoutSubviews takes the field's height from its bounds and
// replaces just the width, so the font and placeholder have to be set before measuring.
std::shared_ptr<platform::TextField> makeField(const char* identifier,
                                               const std::string& placeholder) {
  auto field = platform::View::make<platform::TextField>();
  field->setFont(AppSystemTextFont());
  field->setBackgroundColor(AppBackgroundColor());
  field->setReturnKeyType(platform::ReturnKeyType::Done);
  field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
  field->setPlaceholder(placeholder);
  field->setAccessibilityIdentifier(identifier);
  field->sizeToFit();
  return field;
}

}  // namespace

SetupDeviceWiFiView::SetupDeviceWiFiView(std::string deviceName)
    : deviceName_(std::move(deviceName)) {}

// The scroll view comes first because the other subviews are added to it. The two setters at the
// end write to the row buttons, so they must stay after the buttons are created; they put both
// rows in their prompt state.
void SetupDeviceWiFiView::didSetUp() {
  View::didSetUp();
  setBackgroundColor(AppBackgroundColor());

  scrollView_ = platform::View::make<platform::ScrollView>(bounds());
  addSubview(scrollView_);

  explanationTextView_ = platform::View::make<platform::TextView>();
  explanationTextView_->setText(AppLocalizedFormat("SETUP_WIFI_EXPLANATION_FMT_1", deviceName_));
  explanationTextView_->setFont(AppBodyFont());
  explanationTextView_->setBackgroundColor(platform::Color::white(1));
  // Not editable and not scrolling, the text view acts as a plain block of text; layoutSubviews
  // gives it the full height its text needs.
  explanationTextView_->setEditable(false);
  explanationTextView_->setScrollEnabled(false);
  scrollView_->addSubview(explanationTextView_);

  selectNetworkButton_ = makeRow(kSelectNetworkIdentifier);
  scrollView_->addSubview(selectNetworkButton_);

  otherNetworkSSIDField_ = makeField(
      kSSIDFieldIdentifier, AppLocalizedString("SETUP_WIFI_OTHER_NETWORK_SSID_PLACEHOLDER"));
  // Network names are case-sensitive and must match exactly, so the keyboard must not capitalize
  // or correct them.
  otherNetworkSSIDField_->setAutocapitalizationType(platform::TextAutocapitalizationType::None);
  otherNetworkSSIDField_->setAutocorrectionType(platform::TextAutocorrectionType::No);
  scrollView_->addSubview(otherNetworkSSIDField_);

  otherNetworkSelectAuthTypeButton_ = makeRow(kSelectAuthTypeIdentifier);
  scrollView_->addSubview(otherNetworkSelectAuthTypeButton_);

  passwordField_ =
      makeField(kPasswordFieldIdentifier, AppLocalizedString("SETUP_WIFI_PASSWORD_PLACEHOLDER"));
  // Starts hidden, matching a checkbox that has not been ticked; the controller flips this when
  // the checkbox is tapped.
  passwordField_->setSecureTextEntry(true);
  scrollView_->addSubview(passwordField_);

  showPasswordCheckboxView_ = platform::View::make<CheckboxView>();
  showPasswordCheckboxView_->textView()->setText(AppLocalizedString("SETUP_WIFI_SHOW_PASSWORD"));
  showPasswordCheckboxView_->textView()->setFont(AppTextFont());
  showPasswordCheckboxView_->setAccessibilityIdentifier(kShowPasswordIdentifier);
  scrollView_->addSubview(showPasswordCheckboxView_);

  deviceMACAddressLabel_ = platform::View::make<platform::Label>();
  deviceMACAddressLabel_->setFont(AppLargeTextFont());
  deviceMACAddressLabel_->setTextColor(AppBodyTextColor());
  scrollView_->addSubview(deviceMACAddressLabel_);

  setSelectedNetworkSSID(std::nullopt);
  setSelectedAuthType(std::nullopt);
}

// No value shows the prompt in the placeholder colour. A value that is present but empty still
// counts as a choice and leaves the row blank.
void SetupDeviceWiFiView::setSelectedNetworkSSID(const std::optional<std::string>& ssid) {
  auto& label = *selectNetworkButton_->label();
  label.setText(ssid.value_or(AppLocalizedString("SETUP_WIFI_CHOOSE_NETWORK_BUTTON")));
  label.setTextColor(ssid ? platform::Color::black() : AppPlaceholderTextColor());
}

void SetupDeviceWiFiView::setSelectedAuthType(const std::optional<std::string>& authType) {
  auto& label = *otherNetworkSelectAuthTypeButton_->label();
  label.setText(authType.value_or(AppLocalizedString("SETUP_WIFI_CHOOSE_AUTH_TYPE_BUTTON")));
  label.setTextColor(authType ? platform::Color::black() : AppPlaceholderTextColor());
}

void SetupDeviceWiFiView::setShowPasswordField(bool show) {
  showPasswordField_ = show;
  setNeedsLayout();
}

// Sets the frame at once inside an animation block instead of waiting for layout, so a caller can
// scroll against the new size straight away. In a view 600 high, a keyboard of 250 leaves a scroll
// view of 350; a height of 0 restores the full size.
void SetupDeviceWiFiView::setKeyboardHeight(float height) {
  keyboardHeight_ = height;
  const auto size = bounds().size;
  platform::View::beginAnimations();
  scrollView_->setFrame(platform::Rect(0, 0, size.width, size.height - keyboardHeight_));
  platform::View::commitAnimations();
}

// Indexes have to be asked for without gaps: with two dividers, index 2 creates the third, while
// index 3 fails the assertion. The size is cast to a signed type before 1 is subtracted, so an
// empty list is reported as -1 and doesn't wrap around.
std::shared_ptr<platform::View> SetupDeviceWiFiView::getDivider(std::size_t index) {
  PLATFORM_ASSERT(
      index <= dividerViews_.size(),
      platform::format("Trying to get index %ld when last index was %ld", static_cast<long>(index),
                       static_cast<long>(dividerViews_.size()) - 1));
  if (index == dividerViews_.size()) {
    auto divider = platform::View::make();
    divider->setBackgroundColor(platform::Color::black());
    scrollView_->addSubview(divider);
    dividerViews_.push_back(divider);
  }
  auto divider = dividerViews_[index];
  // An earlier pass with fewer sections may have hidden this divider.
  divider->setHidden(false);
  return divider;
}

void SetupDeviceWiFiView::hideDividersFromIndex(std::size_t index) {
  for (auto i = index; i < dividerViews_.size(); ++i) dividerViews_[i]->setHidden(true);
}

// "last" is the divider that ends the section just placed, and the next section starts below it.
// Two dividers are always used; the other-network section adds two and the password section one,
// so a pass uses between two and five.
void SetupDeviceWiFiView::layoutSubviews() {
  const float width = bounds().width();
  const float height = bounds().height();
  scrollView_->setFrame(platform::Rect(0, 0, width, height - keyboardHeight_));

  float topMargin = 3;
  // On iPad the form starts 12% of the way down, or a third of that when both optional sections
  // need the room. At a height of 1000 the margin is 120, or 40 with both sections shown.
  if (VELIsPadIdiom())
    topMargin =
        std::round(0.12f * height / (showOtherNetworkFields_ && showPasswordField_ ? 3 : 1));

  // The unlimited height lets the text wrap at the view's width and report the height it needs.
  const auto explanationSize =
      explanationTextView_->sizeThatFits({width, std::numeric_limits<float>::max()});
  explanationTextView_->setFrame(platform::Rect(0, topMargin, width, explanationSize.height));

  auto divider = getDivider(0);
  // If the text ends at 100, this divider lies at 105, the network row runs from 106 to 150 and
  // the second divider lies at 150.
  divider->setFrame(platform::Rect(0, explanationTextView_->frame().maxY() + 5, width, 1));
  selectNetworkButton_->setFrame(platform::Rect(0, divider->frame().maxY(), width, kWiFiRowHeight));
  platform::Rect last(0, selectNetworkButton_->frame().maxY(), width, 1);
  getDivider(1)->setFrame(last);
  // Index of the next unused divider; the optional sections advance it, and whatever lies beyond
  // it is hidden below.
  std::size_t next = 2;

  // Centred, this leaves 8 points on either side, the same inset as the MAC address label.
  const float fieldWidth = width - 16;
  otherNetworkSSIDField_->setHidden(!showOtherNetworkFields_);
  otherNetworkSelectAuthTypeButton_->setHidden(!showOtherNetworkFields_);
  // A name field ending at 200 puts its divider at 211, the security-type row from 212 to 256 and
  // the closing divider at 256, which becomes the new "last".
  if (showOtherNetworkFields_) {
    const auto field = ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
        {fieldWidth, otherNetworkSSIDField_->bounds().height()}, last, kWiFiFieldGap);
    otherNetworkSSIDField_->setFrame(field);
    auto top = getDivider(next++);
    top->setFrame(platform::Rect(0, field.maxY() + kWiFiFieldGap, width, 1));
    otherNetworkSelectAuthTypeButton_->setFrame(
        platform::Rect(0, top->frame().maxY(), width, kWiFiRowHeight));
    last = platform::Rect(0, otherNetworkSelectAuthTypeButton_->frame().maxY(), width, 1);
    getDivider(next++)->setFrame(last);
  }

  // The MAC address goes below the lowest visible item: the last divider, or the checkbox when the
  // password section is shown.
  platform::Rect lastShown = last;
  passwordField_->setHidden(!showPasswordField_);
  showPasswordCheckboxView_->setHidden(!showPasswordField_);
  if (showPasswordField_) {
    const auto field = ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
        {fieldWidth, passwordField_->bounds().height()}, last, kWiFiFieldGap);
    passwordField_->setFrame(field);
    auto below = getDivider(next++);
    below->setFrame(platform::Rect(0, field.maxY() + kWiFiFieldGap, width, 1));
    const auto checkboxSize =
        showPasswordCheckboxView_->sizeThatFits({fieldWidth, std::numeric_limits<float>::max()});
    showPasswordCheckboxView_->setFrame(
        ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(checkboxSize, below->frame(), 20));
    lastShown = showPasswordCheckboxView_->frame();
  }
  // Going from both sections to none drops the count from five to two, so dividers 2 to 4 must
  // disappear here or they would linger at their old positions.
  hideDividersFromIndex(next);

  // Measured in each pass because the controller sets the text after the view is built.
  deviceMACAddressLabel_->sizeToFit();
  const auto macSize = deviceMACAddressLabel_->bounds().size;
  deviceMACAddressLabel_->setFrame(
      platform::Rect(8, lastShown.maxY() + 20, macSize.width, macSize.height));
  // The content ends 20 below the label, so the form scrolls whenever that exceeds the height left
  // above the keyboard.
  scrollView_->setContentSize({width, deviceMACAddressLabel_->frame().maxY() + 20});
}
