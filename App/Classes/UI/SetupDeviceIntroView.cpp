/*
 * Lays out a scrollable page with a picture, its shadow and two texts, one below the other. The
 * subviews are made once in didSetUp and positioned in layoutSubviews as a chain: the shadow hangs
 * on the picture, the title on the shadow and the instructions on the title. The steps must keep
 * that order, since each reads the frame set before it, and the last frame gives the scrollable
 * height.
 */
#include "App/Classes/UI/SetupDeviceIntroView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "internal/AppUISupport.h"
#include "ui-toolkit/common/VELIdiom.h"

using setupscreens::layOutCentredStack;

void SetupDeviceIntroView::didSetUp() {
  ScrollView::didSetUp();
  setBackgroundColor(AppBackgroundColor());
  deviceShadowImageView_ = app_ui::imageView("shadow");
  // Added before the picture so that the picture is drawn over it.
  addSubview(deviceShadowImageView_);
  deviceImageView_ = app_ui::imageView("kestrelbox_rendered");
  addSubview(deviceImageView_);
  titleTextView_ = MakeReadOnlyTextView(AppTitleFont(), AppLocalizedString("SETUP_INTRO_MESSAGE"));
  titleTextView_->setBackgroundColor(platform::Color::clear());
  addSubview(titleTextView_);
  instructionsTextView_ =
      MakeReadOnlyTextView(AppBodyFont(), AppLocalizedString("SETUP_INTRO_EXPLANATION"));
  instructionsTextView_->setBackgroundColor(platform::Color::clear());
  addSubview(instructionsTextView_);
}

void SetupDeviceIntroView::layoutSubviews() {
  const float width = bounds().width();
  const float height = bounds().height();
  const float column = std::min(width, AppMaxContentWidth());
  // Starts at 0,0 and not at the bounds' origin, so the frames do not depend on how far the page
  // is scrolled.
  const platform::Rect view(0, 0, width, height);

  auto titleSize = plx_sizeThatFitsMaxWidth(*titleTextView_, column);
  auto instructionsSize = plx_sizeThatFitsMaxWidth(*instructionsTextView_, column);
  // Both texts get the larger width, so their left edges line up once centred: widths of 280 and
  // 300 both become 300. The heights stay as measured, since a wider text needs no more lines.
  const float textWidth = std::max(titleSize.width, instructionsSize.width);
  titleSize.width = textWidth;
  instructionsSize.width = textWidth;

  const auto pictureSize = deviceImageView_->bounds().size;
  // On a pad the picture's centre sits a quarter of the way down: at a height of 1024, a picture
  // 200 high starts at 256 - 100 = 156. Elsewhere it starts at 20.
  const float pictureTop =
      VELIsPadIdiom() ? std::round(0.25f * height - 0.5f * pictureSize.height) : 20;
  deviceImageView_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(pictureSize, view, pictureTop));
  const auto shadowSize = deviceShadowImageView_->bounds().size;
  const auto pictureCentre = deviceImageView_->center();
  // Centres the shadow 45 points below the picture's centre: a picture 200 high at 20 has its
  // centre at 120, so a shadow 200 high runs from 65 to 265.
  deviceShadowImageView_->setFrame(platform::Rect(pictureCentre.x - shadowSize.width * 0.5f,
                                                  pictureCentre.y + 45 - shadowSize.height * 0.5f,
                                                  shadowSize.width, shadowSize.height));

  const float gap = VELIsPadIdiom() ? AppVerticalSpacing() : 0;
  titleTextView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      titleSize, deviceShadowImageView_->frame(), gap));
  instructionsTextView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      instructionsSize, titleTextView_->frame(), gap));
  // The width equals the view's, so the page scrolls only up and down; the extra 20 keeps the text
  // off the bottom edge.
  setContentSize({width, instructionsTextView_->frame().maxY() + 20});
}
