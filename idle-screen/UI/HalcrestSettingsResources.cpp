/*
 * Makes the icons and small spinners of the settings screens, and starts and stops a spinner over
 * a view.
 */
#include "idle-screen/UI/HalcrestSettingsResources.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SpinnerView.h"
#include "platform/ui/ImageView.h"

std::shared_ptr<platform::ImageView> halcrestSettingsImageView(const std::string& name) {
  auto imageView = platform::View::make<platform::ImageView>();
  imageView->setImage(AppImageNamed(name));
  // Must follow setImage, as the size is taken from the image.
  imageView->sizeToFit();
  imageView->setAccessibilityIdentifier(name);
  return imageView;
}

std::shared_ptr<SpinnerView> halcrestSmallSpinner() {
  auto spinner = platform::View::make<SpinnerView>({}, SpinnerLayer::kTypeSmall);
  spinner->sizeToFit();
  return spinner;
}

std::shared_ptr<SpinnerView> halcrestStartSpinnerInView(platform::View& view) {
  auto spinner = halcrestSmallSpinner();
  spinner->setFrame(
      ManualLayoutUtils::makeRectOfSizeCenteredInRect(spinner->bounds().size, view.bounds()));
  // With all four margins flexible, the spinner stays centred when the view changes size.
  spinner->setAutoresizingMask(
      platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin |
      platform::AutoresizingFlexibleTopMargin | platform::AutoresizingFlexibleBottomMargin);
  view.addSubview(spinner);
  spinner->startAnimating();
  return spinner;
}

void halcrestStopSpinner(std::shared_ptr<SpinnerView>& spinner) {
  if (!spinner) return;
  spinner->stopAnimating();
  // The superview holds the spinner too, so dropping the caller's pointer alone would leave it on
  // screen. The reset makes a second stop do nothing.
  spinner->removeFromSuperview();
  spinner.reset();
}
