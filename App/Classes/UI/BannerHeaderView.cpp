/*
 * Shows a text view centred in a coloured band, measured by the same helper in sizeThatFits and
 * layoutSubviews so that both agree on its height.
 */
#include "App/Classes/UI/BannerHeaderView.h"

#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"
#include "App/Classes/UI/ReadOnlyTextView.h"
#include "App/Classes/UI/SizeThatFitsWidth.h"
#include "ui-toolkit/common/VELResources.h"

void BannerHeaderView::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  setBackgroundColor(AppBannerColor());
  textView_ = MakeReadOnlyTextView(VELResources::fontWithName("Helvetica Neue", 16), text_);
  textView_->setTextColor(AppLightTextColor());
  textView_->setBackgroundColor(platform::Color::clear());
  addSubview(textView_);
}

// Must come after setUp, which makes textView_. The new text may need another size, hence the
// fresh layout.
void BannerHeaderView::setText(const std::string& text) {
  text_ = text;
  textView_->setText(text);
  setNeedsLayout();
}

platform::Size BannerHeaderView::sizeThatFits(platform::Size size) const {
  return {size.width, plx_sizeThatFitsMaxWidth(*textView_, size.width).height};
}

void BannerHeaderView::layoutSubviews() {
  const platform::Rect bounds = this->bounds();
  // Measured again on each layout, since a narrower band may wrap the text onto more lines.
  textView_->setFrame(ManualLayoutUtils::makeRectOfSizeCenteredInRect(
      plx_sizeThatFitsMaxWidth(*textView_, bounds.size.width), bounds));
}
