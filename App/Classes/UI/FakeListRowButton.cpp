/*
 * Draws a button as a list row by adding its own label and, if asked for at construction, an arrow
 * image. setUp creates the arrow or leaves its pointer null, and layoutSubviews goes by that
 * pointer to decide how much width the label gets.
 */
#include "App/Classes/UI/FakeListRowButton.h"

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/AppStyle.h"
#include "App/Classes/UI/ManualLayoutUtils.h"

namespace {

constexpr float kRowButtonMargin = 8;
// Room between the label and the indicator, beyond the indicator's own width and margin.
constexpr float kIndicatorGap = 16;

}  // namespace

void FakeListRowButton::setUp(const platform::Rect& frame) {
  Button::setUp(frame);
  label_ = View::make<platform::Label>();
  label_->setFont(AppSystemTextFont());
  label_->setBackgroundColor(platform::Color::clear());
  label_->sizeToFit();
  addSubview(label_);
  if (showsDisclosureIndicator_) {
    disclosureIndicator_ = View::make<platform::ImageView>();
    disclosureIndicator_->setImage(AppImageNamed("list_arrow"));
    disclosureIndicator_->sizeToFit();
    addSubview(disclosureIndicator_);
  }
  setShowsTouchWhenHighlighted(true);
}

void FakeListRowButton::layoutSubviews() {
  Button::layoutSubviews();
  const platform::Rect bounds = this->bounds();
  float rightMargin = kRowButtonMargin;
  if (disclosureIndicator_) {
    const platform::Size size = disclosureIndicator_->frame().size;
    disclosureIndicator_->setFrame(ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(
        size, bounds, bounds.size.width - kRowButtonMargin - size.width));
    // With a width of 320 and an arrow 10 wide, the arrow starts at 302 and this is 34. The label
    // is then 286 wide and, starting at 8, ends at 294, which leaves 8 before the arrow.
    rightMargin = size.width + kRowButtonMargin + kIndicatorGap;
  }
  label_->setFrame(ManualLayoutUtils::makeRectOfSizeVerticallyCenteredInRect(
      {bounds.size.width - rightMargin, bounds.size.height}, bounds, kRowButtonMargin));
}
