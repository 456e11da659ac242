/*
 * Builds, fills and lays out the page that stands in for an empty settings list. The subviews are
 * made in didSetUp and must exist before setState, which writes the text and button for one of
 * three states. Layout measures the whole block, then stacks picture, text and button downwards,
 * each placed from the frame of the one before. A button tap comes back as an action string and
 * opens an app in the no-albums state only.
 */
#include "idle-screen/UI/HalcrestEmptyView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "loom/LMCore.h"
#include "platform/core/Assert.h"
#include "platform/gfx/Image.h"
#include "ui-toolkit/common/VELButton.h"

using namespace platform;

namespace {

constexpr std::string_view kPrimaryButtonAction = "didTapPrimaryButton:";

// Relies on the states being contiguous from 0 to 2, so 3 or -1 fails. A state added at the end
// needs the upper bound moved.
void assertValidState(std::int32_t state) {
  PLATFORM_ASSERT(state >= HalcrestEmptyView::kStateNoAlbums &&
                      state <= HalcrestEmptyView::kStateNoLinkedDevices,
                  format("Invalid state for empty view : %d", state));
}

}  // namespace

const HalcrestEmptyViewClass& HalcrestEmptyViewClass::shared() {
  static const HalcrestEmptyViewClass metadata;
  return metadata;
}

std::shared_ptr<HalcrestEmptyView> HalcrestEmptyView::create(std::int32_t state) {
  auto view = View::make<HalcrestEmptyView>();
  view->setState(state);
  return view;
}

void HalcrestEmptyView::didSetUp() {
  View::didSetUp();
  // Holds a maker instead of a controller, so the list of apps is built at the tap and the maker
  // can be replaced until then.
  openInAppControllerMaker_ = [] { return VSHOpenInAppController::create(); };
  auto textView = View::make<TextView>();
  textView->setTextAlignment(TextAlignment::Center);
  textView->setBackgroundColor(Color::clear());
  textView->setFont(AppLargeTextFont());
  textView->setEditable(false);
  textView->setScrollEnabled(false);
  setTextView(std::move(textView));

  emptyStateImageView_ = View::make<ImageView>();
  emptyStateImageView_->setImage(AppImageNamed("photos_empty_state"));
  // Sizes the picture once. Measuring and layout both read this frame and do not measure the
  // picture again.
  emptyStateImageView_->sizeToFit();
  addSubview(emptyStateImageView_);

  auto button = VELButton::primaryActionButton();
  button->addTarget(std::static_pointer_cast<Responder>(shared_from_this()),
                    std::string(kPrimaryButtonAction), ControlEventTouchUpInside);
  setPrimaryButton(std::move(button));
}

// A replacement gets no title, visibility or target from here; setState has to run again for the
// first two.
void HalcrestEmptyView::setPrimaryButton(std::shared_ptr<Button> button) {
  if (primaryButton_) primaryButton_->removeFromSuperview();
  primaryButton_ = std::move(button);
  if (primaryButton_) addSubview(primaryButton_);
  setNeedsLayout();
}

void HalcrestEmptyView::setTextView(std::shared_ptr<TextView> textView) {
  if (textView_) textView_->removeFromSuperview();
  textView_ = std::move(textView);
  if (textView_) addSubview(textView_);
  setNeedsLayout();
}

void HalcrestEmptyView::setState(std::int32_t state) {
  assertValidState(state);
  state_ = state;
  switch (state) {
    case kStateNoAlbums:
      textView_->setText(AppLocalizedString("HALCREST_PHOTOS_NO_ALBUMS"));
      primaryButton_->setTitle(AppLocalizedString("VELTRA_WEXA_APP_NAME"), ControlStateNormal);
      // Set explicitly because the view may come from kStatePhotosDisabled, which leaves the
      // button hidden.
      primaryButton_->setHidden(false);
      break;
    case kStatePhotosDisabled:
      textView_->setText(AppLocalizedString("HALCREST_PHOTOS_DISABLED"));
      primaryButton_->setHidden(true);
      break;
    // Stands for kStateNoLinkedDevices, the one valid state left.
    default:
      textView_->setText(AppLocalizedString("HALCREST_SETTINGS_NO_LINKED_DEVICES"));
      primaryButton_->setTitle(AppLocalizedString("HALCREST_SETTINGS_LINK_KESTRELBOX_BUTTON_TEXT"),
                               ControlStateNormal);
      primaryButton_->setHidden(false);
  }
  setNeedsLayout();
}

float HalcrestEmptyView::contentWidth() const {
  return std::min(bounds().size.width, AppMaxContentWidth());
}

Size HalcrestEmptyView::textSize() const {
  return plx_sizeThatFitsMaxWidth(*textView_, contentWidth());
}

// The button's height counts even while it is hidden. The width is used as given, so a caller that
// wants the content limit has to apply it first.
Size HalcrestEmptyView::sizeThatFits(Size size) const {
  const float spacing = AppVerticalSpacing();
  const float textHeight = plx_sizeThatFitsMaxWidth(*textView_, size.width).height;
  const float height = kMargin + emptyStateImageView_->frame().size.height + spacing + textHeight +
                       spacing + primaryButton_->sizeThatFits({}).height + kMargin;
  return {size.width, height};
}

void HalcrestEmptyView::layoutSubviews() {
  View::layoutSubviews();
  const float spacing = AppVerticalSpacing();
  const Rect area = bounds();
  const Size text = textSize();
  // Measured at contentWidth(), the width textSize() uses, so both agree on where the text wraps.
  const float blockHeight = sizeThatFits({contentWidth(), 0}).height;
  // An area of 500 with a block of 300 gives a top of 100. With an area of 200 the result would be
  // -50, and the clamp keeps the picture from starting above the view.
  const float top = std::max(0.0f, std::round((area.size.height - blockHeight) / 2));
  emptyStateImageView_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      emptyStateImageView_->frame().size, area, top));
  textView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      text, emptyStateImageView_->frame(), spacing));
  // The title differs between states, so the button is sized again before its frame is read.
  primaryButton_->sizeToFit();
  primaryButton_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      primaryButton_->frame().size, textView_->frame(), spacing));
}

bool HalcrestEmptyView::canPerformAction(std::string_view action, const Responder* sender) const {
  return action == kPrimaryButtonAction || View::canPerformAction(action, sender);
}

void HalcrestEmptyView::performAction(std::string_view action, Responder* sender) {
  if (action == kPrimaryButtonAction) return didTapPrimaryButton();
  View::performAction(action, sender);
}

void HalcrestEmptyView::didTapPrimaryButton() {
  // The view's own target stays attached in this state too, so the tap also arrives here and must
  // be left to the owner's target.
  if (state_ == kStateNoLinkedDevices) return;
  PLATFORM_ASSERT(state_ == kStateNoAlbums, format("Invalid state for empty view : %d", state_));
  const auto controller = openInAppControllerMaker_();
  const auto app = controller ? controller->appWithName(kSocialNetworkAppName) : nullptr;
  // A null controller also leaves app null, so one test covers both. The store is the fallback for
  // when openApp returns false.
  if (!app || controller->openApp(*app)) return;
  controller->openInAppStore(*app);
}
