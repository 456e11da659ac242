/*
 * Builds a scrolling help page and places its parts from top to bottom. setUp creates the subviews
 * once and gives the title and the Wi-Fi picture their fitted sizes; layoutSubviews reads those
 * sizes back from the frames and measures the text parts again for the current bounds. Each frame
 * is derived from the one placed before it, so the order of the layout steps matters.
 */
#include "App/Classes/UI/LostHotspotConnectionView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "ui-toolkit/common/VELIdiom.h"

namespace {

constexpr float kLostHotspotMargin = 20;
constexpr float kLostHotspotGap = 3;

}  // namespace

void LostHotspotConnectionView::setUp(const platform::Rect& frame) {
  ScrollView::setUp(frame);
  setBackgroundColor(AppBackgroundColor());
  titleLabel_ = View::make<platform::Label>();
  titleLabel_->setText(AppLocalizedString("LOST_CONNECTION_TITLE"));
  titleLabel_->setFont(AppTitleFont());
  titleLabel_->setBackgroundColor(AppBackgroundColor());
  titleLabel_->sizeToFit();
  addSubview(titleLabel_);
  explanationTextView_ =
      MakeReadOnlyTextView(AppBodyFont(), AppLocalizedString("LOST_CONNECTION_EXPLANATION"));
  addSubview(explanationTextView_);
  step1View_ = View::make<OrderedListItemView>(
      {}, 1u, AppLocalizedFormat("LOST_CONNECTION_INSTRUCTIONS_FMT_1", AppLocalizedDeviceModel()));
  addSubview(step1View_);
  step2View_ = View::make<OrderedListItemView>(
      {}, 2u, AppLocalizedString("LOST_CONNECTION_INSTRUCTIONS_STEP_2"));
  addSubview(step2View_);
  // The picture is sized here because the layout takes the width of both steps from its frame.
  wifiExampleView_ = View::make<WiFiExampleView>({}, hotspotSSID_);
  wifiExampleView_->sizeToFit();
  addSubview(wifiExampleView_);
}

void LostHotspotConnectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  const platform::Size size = bounds().size;
  const platform::Rect page{0, 0, size.width, size.height};
  titleLabel_->setFrame(ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(
      titleLabel_->frame().size, page, kLostHotspotMargin));

  // The text is measured at no more than the maximum content width. On a phone only the width is
  // then stretched to the page, and the height stays as measured.
  platform::Size explanation =
      plx_sizeThatFitsMaxWidth(*explanationTextView_, std::min(size.width, AppMaxContentWidth()));
  if (VELIsPhoneIdiom()) explanation.width = size.width;
  explanationTextView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      explanation, titleLabel_->frame(), kLostHotspotMargin));

  // Both steps take the picture's width, so their edges line up with it.
  const platform::Size example = wifiExampleView_->frame().size;
  const platform::Size step1{example.width,
                             plx_sizeThatFitsWidth(*step1View_, example.width).height};
  const platform::Size step2{example.width,
                             plx_sizeThatFitsWidth(*step2View_, example.width).height};
  const float block = kLostHotspotMargin + step1.height + kLostHotspotGap + example.height +
                      kLostHotspotGap + step2.height + kLostHotspotMargin;
  // Centred on the page, but never over the explanation.
  const float explanationBottom = explanationTextView_->frame().maxY();
  // With steps of 40 and a picture of 60, block is 186. On a page 600 high with the explanation
  // ending at 150, top is 207; on a page 300 high centring gives 57, so top becomes 150.
  const float top = std::max(explanationBottom, std::ceil((size.height - block) * 0.5f));
  step1View_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(step1, page, top));
  wifiExampleView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      example, step1View_->frame(), kLostHotspotGap));
  step2View_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      step2, wifiExampleView_->frame(), kLostHotspotGap));
  // Never shorter than the page. In the 300 high example it is 150 + 186 = 336, so the page
  // scrolls.
  setContentSize({size.width, std::max(size.height, explanationBottom + block)});
}
