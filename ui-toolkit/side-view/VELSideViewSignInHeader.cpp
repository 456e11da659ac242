/*
 * Builds a header filled by a single sign-in button and keeps the button as large as the header.
 * Appearance and text are set once in setUp, while layout changes nothing but the frame.
 */
#include "ui-toolkit/side-view/VELSideViewSignInHeader.h"

#include "platform/ui/Label.h"
#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/panels/VELPanelResources.h"

void VELSideViewSignInHeader::setUp(const platform::Rect& frame) {
  View::setUp(frame);
  // Reads bounds() after the base setUp has received the frame, so the button starts at the
  // header's size.
  signInButton_ = platform::View::make<VELSideViewSignInButton>(bounds());
  auto& button = *signInButton_;
  button.setBackgroundColor(platform::Color::rgba(0.25882354F, 0.52156866F, 0.95686275F, 1));
  button.setAdjustsImageWhenHighlighted(false);
  button.setContentEdgeInsets({0, 16, 0, 16});
  button.titleLabel()->setFont(VELResources::sharedInstance()->actionButtonFont());
  button.setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
  button.setImage(VELPanelResources::accountCircle(), platform::ControlStateNormal);
  button.setTitle(VELPanelResources::panelSignInString(), platform::ControlStateNormal);
  addSubview(signInButton_);
}

void VELSideViewSignInHeader::layoutSubviews() {
  View::layoutSubviews();
  // Follows later size changes; the button then lays out its own title and picture.
  signInButton_->setFrame(bounds());
}
