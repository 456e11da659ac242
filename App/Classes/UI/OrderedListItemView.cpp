/*
 * Puts a large number label at the left and gives the remaining width to a read-only paragraph,
 * both centred vertically. setUp() fixes the label's size once, and layoutSubviews() and
 * sizeThatFits() both subtract that size to find the text column.
 */
#include "App/Classes/UI/OrderedListItemView.h"

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "ui-toolkit/common/VELIdiom.h"

namespace {

constexpr float kNumberX = 8;
constexpr float kNumberFontSize = 50;
// The text is laid out a little narrower than its column, so it never touches the edge.
constexpr float kTextWidthShare = 0.97f;

}  // namespace

void OrderedListItemView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  numberLabel_ = View::make<platform::Label>();
  numberLabel_->setText(AppLocalizedFormat("ORDERED_LIST_NUMBER_FMT_1", number_));
  numberLabel_->setFont(platform::Font::systemFont(kNumberFontSize));
  numberLabel_->setBackgroundColor(AppBackgroundColor());
  numberLabel_->setTextColor(AppAccentColor());
  // Must follow the text and the font, because the later width sums read the size it leaves in the
  // label's frame.
  numberLabel_->sizeToFit();
  addSubview(numberLabel_);
  textView_ = MakeReadOnlyTextView(platform::Font::systemFont(VELIsPadIdiom() ? 17 : 16), text_);
  addSubview(textView_);
}

void OrderedListItemView::layoutSubviews() {
  const platform::Rect bounds = this->bounds();
  const platform::Size number = numberLabel_->frame().size;
  numberLabel_->setFrame(
      ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(number, bounds, kNumberX));
  const float textWidth = bounds.size.width - number.width - kNumberX;
  // Only the height is measured at the reduced width; the frame keeps the whole column. With
  // bounds 320 wide and a number 40 wide, the column is 320 - 40 - 8 = 272 and the height is
  // measured for about 264.
  const float textHeight = plx_sizeThatFitsWidth(*textView_, textWidth * kTextWidthShare).height;
  textView_->setFrame(ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(
      {textWidth, textHeight}, bounds, numberLabel_->frame().maxX()));
}

platform::Size OrderedListItemView::sizeThatFits(platform::Size size) const {
  const platform::Size number = numberLabel_->frame().size;
  const float textWidth = size.width - number.width - kNumberX;
  // A width of 40 with a number 50 wide gives 40 - 50 - 8 = -18, so the text is not measured at
  // all.
  if (textWidth < 0) return size;
  const platform::Size text = textView_->sizeThatFits({textWidth, size.height});
  return {size.width, std::max(number.height, text.height)};
}
