#include "App/Classes/UI/StartupView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "App/Classes/UI/SpinnerView.h"
#include "internal/AppUISupport.h"
#include "platform/core/Assert.h"
#include "ui-toolkit/common/VELIdiom.h"

using setupscreens::layOutCentredStack;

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
      PLATFORM_ASSERT(false, platform::format("Unknown state %ld", static_cast<long>(state)));
      return {};
  }
}

void StartupView::didSetUp() {
  View::didSetUp();
  setBackgroundColor(AppBackgroundColor());

  spinnerView_ = platform::View::make<SpinnerView>({}, 1);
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
  button.setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      size, bounds(), bounds().height() - 20 - size.height));
}

void StartupView::positionButtonBelowScreen(platform::View& button) {
  button.setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      button.bounds().size, bounds(), bounds().height() + 20));
}

void StartupView::layoutSubviewsAnimated(bool animated) {
  const float width = bounds().width();
  const float height = bounds().height();
  const float column = std::min(width, AppMaxContentWidth());
  const float spacing = AppVerticalSpacing();
  const bool tablet = VELIsPadIdiom();
  const platform::Rect view(0, 0, width, height);

  welcomeTitle_->sizeToFit();
  const auto titleSize = welcomeTitle_->bounds().size;
  auto textSize = plx_sizeThatFitsMaxWidth(*welcomeTextView_, column);
  textSize.width = std::max(titleSize.width, textSize.width);
  const float pictureHeight = deviceImageView_->bounds().height();
  const float shadowHeight = deviceShadowImageView_->bounds().height();
  const float textTop =
      tablet ? spacing + std::round(height * 0.25f) + 45 + std::round(shadowHeight * 0.5f)
             : 20 + pictureHeight + textSize.height - 10;
  const float titleOffset = tablet ? 0 : -10;
  welcomeTextView_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(textSize, view, textTop));
  const auto text = welcomeTextView_->frame();
  welcomeTitle_->setFrame(platform::Rect(text.minX() + 8,
                                         text.minY() - titleSize.height - titleOffset,
                                         titleSize.width, titleSize.height));

  const float addHeight = addDeviceHelpButton_->bounds().height();
  if (tablet)
    connectDeviceHelpButton_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
        connectDeviceHelpButton_->bounds().size, view,
        text.maxY() + spacing + addHeight + spacing));
  else
    positionButtonAtBottomOfScreen(*connectDeviceHelpButton_);
  const auto connect = connectDeviceHelpButton_->frame();
  addDeviceHelpButton_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      addDeviceHelpButton_->bounds().size, connect, connect.minY() - spacing - addHeight));

  const auto labelSize = scanningLabel_->bounds().size;
  scanningLabel_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      labelSize, view, tablet ? std::round(height * 0.4f) + 220 : height - labelSize.height - 20));
  const auto spinnerSize = spinnerView_->bounds().size;
  spinnerView_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      spinnerSize, view, scanningLabel_->frame().minY() - 20 - spinnerSize.height));

  if (animated) platform::View::beginAnimations();
  applyStateAppearance();
  if (animated) platform::View::commitAnimations();
}

void StartupView::applyStateAppearance() {
  const float width = bounds().width();
  const float height = bounds().height();
  const float centreX = width * 0.5f;
  const float pictureAlpha = state_ == kStateInitial ? 0 : 1;
  deviceImageView_->setAlpha(pictureAlpha);
  deviceShadowImageView_->setAlpha(pictureAlpha);

  const auto pi = std::numbers::pi_v<float>;
  float pictureY = std::round(height * 0.4f);
  float shadowGap = 100;
  switch (state_) {
    case kStateInitial:
      deviceImageView_->setTransform(
          platform::AffineTransform::scale(1.5f, 1.5f).rotatedBy(pi / 6));
      deviceShadowImageView_->setTransform(platform::AffineTransform::identity());
      break;
    case kStateLoading:
      deviceImageView_->setTransform(platform::AffineTransform::rotation(pi / 3));
      deviceShadowImageView_->setTransform(platform::AffineTransform::scale(0.7f, 1));
      break;
    case kStateNoDeviceFound:
      deviceImageView_->setTransform(platform::AffineTransform::identity());
      deviceShadowImageView_->setTransform(platform::AffineTransform::identity());
      pictureY = VELIsPadIdiom() ? std::round(height * 0.25f)
                                 : 20 + deviceImageView_->bounds().height() * 0.5f;
      shadowGap = 45;
      break;
    default:
      PLATFORM_ASSERT(false,
                      platform::format("Invalid drawing state %ld", static_cast<long>(state_)));
  }
  deviceImageView_->setCenter({centreX, pictureY});
  deviceShadowImageView_->setCenter({centreX, pictureY + shadowGap});

  const bool loading = state_ == kStateLoading;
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
    button->setEnabled(welcome);
  }
}
