/*
 * Shows a wrapping text inside margins that depend on the device idiom. Measuring and layout both
 * take the margins from contentInsets(), so the height reported fits the frame the label later
 * gets.
 */
#include "Shared/SSOAuth/UI/SSOAccountHeaderLabelView.h"

#include "platform/ui/Screen.h"
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/common/VELResources.h"

std::shared_ptr<SSOAccountHeaderLabelView> SSOAccountHeaderLabelView::make(
    const platform::Rect& frame, const std::string& text) {
  auto view = View::make<SSOAccountHeaderLabelView>(frame);
  // label_ already exists here, because didSetUp() has run by the time View::make returns.
  view->label_->setText(text);
  return view;
}

platform::EdgeInsets SSOAccountHeaderLabelView::contentInsets() {
  const auto screen = platform::Screen::main();
  if (screen && screen->idiom() == platform::UserInterfaceIdiom::Pad) return {20, 35, 10, 35};
  return {15, 20, 5, 20};
}

void SSOAccountHeaderLabelView::didSetUp() {
  View::didSetUp();
  const auto resources = VELResources::sharedInstance();
  label_ = View::make<platform::Label>();
  label_->setFont(resources->mediumTextFontWithSize(16));
  label_->setTextColor(resources->mediumTextColor());
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(platform::LineBreakMode::WordWrap);
  label_->setAutoresizingMask(platform::AutoresizingFlexibleWidth);
  addSubview(label_);
}

platform::Size SSOAccountHeaderLabelView::sizeThatFits(platform::Size size) const {
  const auto insets = contentInsets();
  // The label is measured at the width it will really have: with side margins of 20, a width of
  // 320 leaves 280. The vertical margins, 15 + 5, are then added to the fitted height.
  const auto fitted = label_->sizeThatFits({size.width - insets.left - insets.right, 0});
  return {size.width, fitted.height + insets.top + insets.bottom};
}

void SSOAccountHeaderLabelView::layoutSubviews() {
  label_->setFrame(bounds().insetBy(contentInsets()));
  vel_relayoutSubviewsForRTL(*this);
}
