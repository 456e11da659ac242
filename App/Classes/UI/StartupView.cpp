/*
 * Draws the start screen: a device picture with its shadow, joined by a spinner and label while
 * searching, or by a welcome text and two help buttons when no device was found. didSetUp creates
 * the views once, and transitionToState records the state and triggers a layout. Each layout pass
 * picks one of three arrangements, which places the texts, buttons and search and returns where
 * the picture belongs. applyStateAppearance then uses that and the state to show, hide and pose
 * the views.
 */
#include "App/Classes/UI/StartupView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "App/Classes/UI/SpinnerView.h"
#include "internal/AppUISupport.h"
#include "platform/core/Assert.h"
#include "ui-toolkit/common/VELIdiom.h"

namespace {

std::shared_ptr<VELButton> helpButton(std::shared_ptr<VELButton> button, const char* titleKey,
                                      const char* identifier) {
  button->setTitle(AppLocalizedString(titleKey), platform::ControlStateNormal);
  button->setAccessibilityIdentifier(identifier);
  button->sizeToFit();
  return button;
}

}  // namespace

std::string StartupView::stringForState(std::int32_t state) {
  switch (state) {
    case kStateNone:
      return "kStartupViewStateNone";
    case kStateInitial:
      return "kStartupViewStateInitial";
    case kStateLoading:
      return "kStartupViewStateLoading";
    case kStateNoDeviceFound:
      return "kStartupViewStateNoDeviceFound";
    default:
      // An unknown state is a programming error; the empty string is the answer if the assertion
      // lets execution go on.
      PLATFORM_ASSERT(false, platform::format("Unknown state %ld", static_cast<long>(state)));
      return {};
  }
}

void StartupView::didSetUp() {
  ScrollView::didSetUp();
  setBackgroundColor(AppBackgroundColor());

  spinnerView_ = platform::View::make<SpinnerView>({}, 1);
  // The spinner, the label and the buttons get their sizes here. The layout methods read those
  // sizes from the bounds and do not measure again.
  spinnerView_->sizeToFit();
  addSubview(spinnerView_);
  deviceShadowImageView_ = app_ui::imageView("shadow");
  addSubview(deviceShadowImageView_);
  deviceImageView_ = app_ui::imageView("kestrelbox_rendered");
  addSubview(deviceImageView_);

  welcomeTitle_ = platform::View::make<platform::Label>();
  welcomeTitle_->setText(AppLocalizedString("STARTUP_TITLE"));
  welcomeTitle_->setFont(AppTitleFont());
  welcomeTitle_->setBackgroundColor(platform::Color::clear());
  // The welcome and search views start transparent, and applyStateAppearance reveals those that
  // belong to the state.
  welcomeTitle_->setAlpha(0);
  addSubview(welcomeTitle_);

  welcomeTextView_ = MakeReadOnlyTextView(AppBodyFont(), AppLocalizedString("STARTUP_MESSAGE"));
  welcomeTextView_->setBackgroundColor(platform::Color::clear());
  welcomeTextView_->setAlpha(0);
  addSubview(welcomeTextView_);

  scanningLabel_ = platform::View::make<platform::Label>();
  scanningLabel_->setText(AppLocalizedString("STARTUP_SCANNING_TEXT"));
  scanningLabel_->setFont(AppLargeTextFont());
  scanningLabel_->setBackgroundColor(platform::Color::white(1));
  scanningLabel_->setTextColor(AppBodyTextColor());
  scanningLabel_->setAlpha(0);
  scanningLabel_->sizeToFit();
  addSubview(scanningLabel_);

  addDeviceHelpButton_ = helpButton(VELButton::primaryActionButton(), "NEW_KESTRELBOX_BUTTON",
                                    kAddDeviceHelpIdentifier);
  connectDeviceHelpButton_ = helpButton(VELButton::normalActionButton(),
                                        "EXISTING_KESTRELBOX_BUTTON", kConnectDeviceHelpIdentifier);
  // Both buttons share the width of the wider title. Off the tablet they are also at least 16
  // points narrower than the maximum content width, so titles of 120 and 180 with a maximum of 300
  // give 284.
  float buttonWidth =
      std::max(addDeviceHelpButton_->bounds().width(), connectDeviceHelpButton_->bounds().width());
  if (!VELIsPadIdiom()) buttonWidth = std::max(buttonWidth, AppMaxContentWidth() - 16);
  for (const auto& button : {addDeviceHelpButton_, connectDeviceHelpButton_}) {
    auto frame = button->frame();
    frame.size.width = buttonWidth;
    button->setFrame(frame);
    button->setAlpha(0);
    button->setEnabled(false);
    addSubview(button);
  }
}

void StartupView::transitionToState(std::int32_t state, bool animated) {
  PLATFORM_ASSERT(platform::isMainThread(),
                  "transitionToState must be called from the main thread");
  previousState_ = state_;
  state_ = state;
  // The animated path lays out at once, because the changes must happen inside the animation
  // block. The other path waits for the next layout pass.
  if (animated)
    layoutSubviewsAnimated(true);
  else
    setNeedsLayout();
}

void StartupView::layoutSubviews() {
  layoutSubviewsAnimated(false);
}

void StartupView::positionButtonAtBottomOfScreen(platform::View& button) {
  const auto size = button.bounds().size;
  // With a view 480 high and a button 44 high, the top lands at 480 - 20 - 44 = 416.
  button.setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      size, platform::Rect({}, bounds().size), bounds().height() - 20 - size.height));
}

void StartupView::positionButtonBelowScreen(platform::View& button) {
  button.setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      button.bounds().size, platform::Rect({}, bounds().size), bounds().height() + 20));
}

void StartupView::layoutSubviewsAnimated(bool animated) {
  const auto size = bounds().size;
  PicturePlaces places;
  if (VELIsPadIdiom())
    places = layOutForTablet();
  else if (size.width > size.height)
    places = layOutSideBySide();
  else
    places = layOutForPhone();
  // The content is at least as high as the view. The tablet and upright phone arrangements return
  // the view's own height, so just the side-by-side one can make the screen scroll vertically.
  setContentSize({size.width, std::max(size.height, places.contentHeight)});

  // The texts, buttons and search have been placed by now, outside the block. What animates is the
  // picture's move and pose and the changes of alpha.
  if (animated) platform::View::beginAnimations();
  applyStateAppearance(places);
  if (animated) platform::View::commitAnimations();
}

platform::Size StartupView::sizeWelcomeText(float column) {
  // The title must be sized before placeWelcomeText runs, which reads its bounds.
  welcomeTitle_->sizeToFit();
  auto textSize = plx_sizeThatFitsMaxWidth(*welcomeTextView_, column);
  // The text is made at least as wide as the title, so that a short message does not end up
  // centred apart from a longer title.
  textSize.width = std::max(welcomeTitle_->bounds().width(), textSize.width);
  return textSize;
}

void StartupView::placeWelcomeText(platform::Size textSize, const platform::Rect& column, float top,
                                   float titleOffset) {
  welcomeTextView_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(textSize, column, top));
  const auto text = welcomeTextView_->frame();
  const auto titleSize = welcomeTitle_->bounds().size;
  // The title is placed upwards from the text, so top is the top of the text and callers must
  // leave room above it. The 8 points are one side of the text view's 16 points of padding, which
  // lines the title up with the words.
  welcomeTitle_->setFrame(platform::Rect(text.minX() + 8,
                                         text.minY() - titleSize.height - titleOffset,
                                         titleSize.width, titleSize.height));
}

void StartupView::placeAddButtonAboveConnectButton() {
  // The connect button must already be in place, since the add button is positioned from its
  // frame.
  const auto connect = connectDeviceHelpButton_->frame();
  const float addHeight = addDeviceHelpButton_->bounds().height();
  addDeviceHelpButton_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      addDeviceHelpButton_->bounds().size, connect,
      connect.minY() - AppVerticalSpacing() - addHeight));
}

void StartupView::placeSearch(const platform::Rect& column, float labelTop) {
  scanningLabel_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      scanningLabel_->bounds().size, column, labelTop));
  const auto spinnerSize = spinnerView_->bounds().size;
  // The spinner's bottom edge sits kSpinnerGap above the label.
  spinnerView_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      spinnerSize, column, labelTop - kSpinnerGap - spinnerSize.height));
}

StartupView::PicturePlaces StartupView::layOutForTablet() {
  const auto size = bounds().size;
  const platform::Rect view({}, size);
  const float spacing = AppVerticalSpacing();
  const auto textSize = sizeWelcomeText(std::min(size.width, AppMaxContentWidth()));
  const float shadowHeight = deviceShadowImageView_->bounds().height();
  // The text starts one spacing below the shadow. In a height of 1024 with a shadow 40 high, the
  // picture rests at 256, the shadow's centre is 45 lower at 301, and its lower edge is at 321.
  // The 45 has to match the shadowGap that applyStateAppearance uses for kStateNoDeviceFound.
  placeWelcomeText(textSize, view,
                   spacing + std::round(size.height * 0.25f) + 45 + std::round(shadowHeight * 0.5f),
                   0);
  const float addHeight = addDeviceHelpButton_->bounds().height();
  // Space for the add button is left between the text and this button, so placing the add button
  // next puts it exactly one spacing below the text.
  connectDeviceHelpButton_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      connectDeviceHelpButton_->bounds().size, view,
      welcomeTextView_->frame().maxY() + spacing + addHeight + spacing));
  placeAddButtonAboveConnectButton();
  // While loading, the picture is centred at the same 0.4 of the height, so the label stays 220
  // below that centre.
  placeSearch(view, std::round(size.height * 0.4f) + 220);
  return {size.width * 0.5f, std::round(size.height * 0.25f), size.height};
}

StartupView::PicturePlaces StartupView::layOutForPhone() {
  const auto size = bounds().size;
  const platform::Rect view({}, size);
  const auto textSize = sizeWelcomeText(std::min(size.width, AppMaxContentWidth()));
  const float pictureHeight = deviceImageView_->bounds().height();
  placeWelcomeText(textSize, view, 20 + pictureHeight + textSize.height - 10, kPhoneTitleOffset);
  positionButtonAtBottomOfScreen(*connectDeviceHelpButton_);
  placeAddButtonAboveConnectButton();
  // The label's lower edge is 20 above the bottom of the view. The help buttons use the same area,
  // but they are hidden while the search shows.
  placeSearch(view, size.height - scanningLabel_->bounds().height() - 20);
  // The picture's top edge rests 20 below the top: a picture 200 high is centred at 120.
  return {size.width * 0.5f, 20 + pictureHeight * 0.5f, size.height};
}

// A phone on its side is too low for the picture, the text and the buttons one above the other:
// the picture goes to the left, the text with its buttons (or the search) to the right, each
// centred in the height. What is taller than the view scrolls.
StartupView::PicturePlaces StartupView::layOutSideBySide() {
  const auto size = bounds().size;
  const float spacing = AppVerticalSpacing();
  const float pictureWidth =
      std::max(deviceImageView_->bounds().width(), deviceShadowImageView_->bounds().width());
  const float columnWidth = std::min(AppMaxContentWidth(), size.width - pictureWidth);
  // The spare width is split into three equal margins. With a width of 568, a picture of 200 and a
  // column of 300, 68 points are left, the margin is 22 and the column starts at 244. When nothing
  // is left, the margin is 0.
  const float margin = std::max(0.0f, std::floor((size.width - pictureWidth - columnWidth) / 3));
  const platform::Rect column(2 * margin + pictureWidth, 0, columnWidth, size.height);

  const auto textSize = sizeWelcomeText(columnWidth);
  const float titleHeight = welcomeTitle_->bounds().height();
  const float addHeight = addDeviceHelpButton_->bounds().height();
  const float connectHeight = connectDeviceHelpButton_->bounds().height();
  // The sum follows the block from top to bottom and must change together with the placing below,
  // because both the centring and the scroll height rest on it.
  const float blockHeight = titleHeight + kPhoneTitleOffset + textSize.height + spacing +
                            addHeight + spacing + connectHeight;
  // A block taller than the view starts at the margin instead of above the top edge, so the excess
  // is all at the bottom, where scrolling reaches it.
  const float blockTop = std::max(kSideBySideMargin, std::round((size.height - blockHeight) / 2));
  placeWelcomeText(textSize, column, blockTop + titleHeight + kPhoneTitleOffset, kPhoneTitleOffset);
  connectDeviceHelpButton_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      connectDeviceHelpButton_->bounds().size, column,
      welcomeTextView_->frame().maxY() + spacing + addHeight + spacing));
  placeAddButtonAboveConnectButton();

  const float searchHeight =
      spinnerView_->bounds().height() + kSpinnerGap + scanningLabel_->bounds().height();
  // Spinner, gap and label are centred as one group. In a height of 320 with a group of 60 and a
  // label of 20, the group ends at 190 and the label starts at 170, leaving 130 above and below.
  placeSearch(column,
              std::round((size.height + searchHeight) / 2) - scanningLabel_->bounds().height());
  return {margin + pictureWidth * 0.5f, std::round(size.height * 0.5f),
          blockTop + blockHeight + kSideBySideMargin};
}

void StartupView::applyStateAppearance(const PicturePlaces& places) {
  // The picture is invisible in the initial state, so an animated change to another state fades it
  // in.
  const float pictureAlpha = state_ == kStateInitial ? 0 : 1;
  deviceImageView_->setAlpha(pictureAlpha);
  deviceShadowImageView_->setAlpha(pictureAlpha);

  const auto pi = std::numbers::pi_v<float>;
  // These positions serve the initial and loading states. kStateNoDeviceFound replaces them with
  // the resting place that the arrangement worked out.
  float pictureY = std::round(bounds().height() * 0.4f);
  float shadowGap = 100;
  switch (state_) {
    case kStateInitial:
      // The starting pose is one and a half times the size and turned by 30 degrees; an animated
      // change to loading shrinks it to normal size and turns it on to 60.
      deviceImageView_->setTransform(
          platform::AffineTransform::scale(1.5f, 1.5f).rotatedBy(pi / 6));
      deviceShadowImageView_->setTransform(platform::AffineTransform::identity());
      break;
    case kStateLoading:
      deviceImageView_->setTransform(platform::AffineTransform::rotation(pi / 3));
      // The shadow is narrowed to 70 percent of its width to go with the tilted picture.
      deviceShadowImageView_->setTransform(platform::AffineTransform::scale(0.7f, 1));
      break;
    case kStateNoDeviceFound:
      deviceImageView_->setTransform(platform::AffineTransform::identity());
      deviceShadowImageView_->setTransform(platform::AffineTransform::identity());
      pictureY = places.restingY;
      shadowGap = 45;
      break;
    // kStateNone ends up here as well: it has a name in stringForState but no drawing, so one of
    // the three states above must be set before a layout pass.
    default:
      PLATFORM_ASSERT(false,
                      platform::format("Invalid drawing state %ld", static_cast<long>(state_)));
  }
  // The centre is set and not the frame, because a frame is not meaningful on a view with a
  // rotating or scaling transform.
  deviceImageView_->setCenter({places.centreX, pictureY});
  deviceShadowImageView_->setCenter({places.centreX, pictureY + shadowGap});

  const bool loading = state_ == kStateLoading;
  // This runs on every layout pass; SpinnerLayer ignores a start while turning and a stop while
  // still, so repeated passes do not disturb the turn.
  if (loading)
    spinnerView_->startAnimating();
  else
    spinnerView_->stopAnimating();
  spinnerView_->setAlpha(loading ? 1 : 0);
  scanningLabel_->setAlpha(loading ? 1 : 0);

  const bool welcome = state_ == kStateNoDeviceFound;
  welcomeTitle_->setAlpha(welcome ? 1 : 0);
  welcomeTextView_->setAlpha(welcome ? 1 : 0);
  for (const auto& button : {addDeviceHelpButton_, connectDeviceHelpButton_}) {
    button->setAlpha(welcome ? 1 : 0);
    // Enabling follows visibility, so a hidden button cannot be triggered.
    button->setEnabled(welcome);
  }
}
