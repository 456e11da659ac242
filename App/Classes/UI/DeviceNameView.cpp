/*
 * Builds the name form once in setUp and stacks it from top to bottom in layoutSubviews. Each part
 * after the first is placed from the frame of the one above it, so the order of the setFrame calls
 * matters: moved earlier, a call would read a stale frame.
 */
#include "App/Classes/UI/DeviceNameView.h"

#include <cmath>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "ui-toolkit/common/VELIdiom.h"
#include "ui-toolkit/common/VELResources.h"

namespace {

constexpr float kPhoneTopMargin = 3;
// A share of the view's height, rounded to whole points: a height of 1024 gives 122.88, so 123.
constexpr float kTabletTopMarginShare = 0.12f;
constexpr float kNameDividerHeight = 1;
constexpr float kNameTextGap = 5;
constexpr float kNameFieldGap = 11;
// Both sides together: in a width of 320 the field is 304 wide and, centred, has 8 on each side.
constexpr float kFieldSideMargins = 16;

std::shared_ptr<platform::View> makeDivider() {
  auto divider = platform::View::make();
  divider->setBackgroundColor(platform::Color::black());
  return divider;
}

}  // namespace

void DeviceNameView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  setBackgroundColor(AppBackgroundColor());
  explanationTextView_ =
      MakeReadOnlyTextView(AppBodyFont(), AppLocalizedFormat("DEVICE_NAME_INSTRUCTIONS"));
  addSubview(explanationTextView_);
  topDivider_ = makeDivider();
  addSubview(topDivider_);
  nameField_ = View::make<platform::TextField>();
  nameField_->setFont(AppSystemTextFont());
  nameField_->setBackgroundColor(AppBackgroundColor());
  // Fixes the height that layoutSubviews reads back and keeps; only the width is replaced there,
  // so a new font needs another sizeToFit().
  nameField_->sizeToFit();
  addSubview(nameField_);
  bottomDivider_ = makeDivider();
  addSubview(bottomDivider_);
  exampleNamesTextView_ = MakeReadOnlyTextView(VELResources::fontWithName("Helvetica Neue", 16),
                                               AppLocalizedString("DEVICE_NAME_EXAMPLES"));
  exampleNamesTextView_->setTextColor(AppBodyTextColor());
  addSubview(exampleNamesTextView_);
}

void DeviceNameView::layoutSubviews() {
  const platform::Size size = bounds().size;
  const float top =
      VELIsPadIdiom() ? std::round(size.height * kTabletTopMarginShare) : kPhoneTopMargin;
  explanationTextView_->setFrame(ManualLayoutUtils::makeRectOfSize(
      plx_sizeThatFitsWidth(*explanationTextView_, size.width), 0, top));
  topDivider_->setFrame(ManualLayoutUtils::makeRectOfSizeLeftAlignedBelowRect(
      {size.width, kNameDividerHeight}, {0, 0, size.width, explanationTextView_->frame().maxY()}, 0,
      kNameTextGap));
  nameField_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredBelowRect(
      {size.width - kFieldSideMargins, nameField_->frame().size.height}, topDivider_->frame(),
      kNameFieldGap));
  // The field is inset, so the divider is placed from a full-width rectangle that ends at the
  // field's bottom; aligned to the field itself it would start 8 points in.
  bottomDivider_->setFrame(ManualLayoutUtils::makeRectOfSizeLeftAlignedBelowRect(
      {size.width, kNameDividerHeight}, {0, 0, size.width, nameField_->frame().maxY()}, 0,
      kNameFieldGap));
  exampleNamesTextView_->setFrame(ManualLayoutUtils::makeRectOfSizeLeftAlignedBelowRect(
      plx_sizeThatFitsWidth(*exampleNamesTextView_, size.width), bottomDivider_->frame(), 0,
      kNameTextGap));
}
