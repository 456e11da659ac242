/*
 * Stacks two numbered steps with a sample Wi-Fi row between them in a scroll view. setUp makes the
 * three subviews, and layoutSubviews places them from the current bounds, so setUp has to run
 * first. Each frame is derived from the one above it, which fixes the order of the setFrame calls.
 */
#include "App/Classes/UI/AddDeviceHelpView.h"

#include <algorithm>
#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "ui-toolkit/common/VELIdiom.h"

namespace {

constexpr float kAddHelpMargin = 20;
constexpr float kAddHelpGap = 3;
constexpr float kTabletSideMargin = 37;

}  // namespace

void AddDeviceHelpView::setUp(const platform::Rect& frame) {
  ScrollView::setUp(frame);
  setBackgroundColor(AppBackgroundColor());
  step1View_ = View::make<OrderedListItemView>(
      {}, 1u, AppLocalizedFormat("ADD_DEVICE_HELP_STEP_1_FMT_1", AppLocalizedDeviceModel()));
  addSubview(step1View_);
  step2View_ =
      View::make<OrderedListItemView>({}, 2u, AppLocalizedString("ADD_DEVICE_HELP_STEP_2"));
  addSubview(step2View_);
  wifiExampleView_ =
      View::make<WiFiExampleView>({}, AppLocalizedString("ADD_DEVICE_EXAMPLE_HOTSPOT_SSID"));
  // Sized once here, because layoutSubviews reads this view's frame size instead of measuring it
  // again.
  wifiExampleView_->sizeToFit();
  addSubview(wifiExampleView_);
}

void AddDeviceHelpView::layoutSubviews() {
  ScrollView::layoutSubviews();
  const platform::Size size = bounds().size;
  // The column is capped twice: a tablet 768 wide gives min(768 - 74, 510) = 510, and a phone 320
  // wide gives min(320 - 0, 296) = 296.
  const float sideMargins = VELIsPadIdiom() ? 2 * kTabletSideMargin : 0;
  const float width = std::min(size.width - sideMargins, AppMaxContentWidth());
  const platform::Size step1 = plx_sizeThatFitsWidth(*step1View_, width);
  const platform::Size step2 = plx_sizeThatFitsWidth(*step2View_, width);
  const platform::Size example = wifiExampleView_->frame().size;
  const float block = kAddHelpMargin + step1.height + kAddHelpGap + example.height + kAddHelpGap +
                      step2.height + kAddHelpMargin;
  const float top = block < size.height ? std::round((size.height - block) * 0.5f) : kAddHelpMargin;

  const platform::Rect page{0, 0, size.width, size.height};
  step1View_->setFrame(
      ManualLayoutUtils::makeRectOfSizeHorizontallyCenteredInRect(step1, page, top));
  wifiExampleView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      example, step1View_->frame(), kAddHelpGap));
  step2View_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      step2, wifiExampleView_->frame(), kAddHelpGap));
  // With content at least as high as the view, a short block leaves nothing to scroll.
  setContentSize({size.width, std::max(block, size.height)});
}
