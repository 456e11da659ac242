/*
 * Builds the sidebar header in one of two forms chosen by the appearance given at construction.
 * Only the form in use creates its decoration, so the background view or the divider stays null
 * and the setters check for that. setUp must run before setText, which uses the label without a
 * check.
 */
#include "ui-toolkit/panels/VELSidebarHeaderView.h"

#include "ui-toolkit/common/VELResources.h"
#include "ui-toolkit/panels/VELPanelResources.h"

void VELSidebarHeaderView::setUp(const platform::Rect& frame) {
  platform::View::setUp(frame);
  const auto size = frame.size;
  if (appearance_ == 1) {
    // Starts with no height; setHeaderBackgroundImage gives it one when an image arrives.
    backgroundView_ =
        platform::View::make<platform::ImageView>({frame.origin.x, frame.origin.y, size.width, 0});
    addSubview(backgroundView_);
    setBackgroundColor(VELPanelResources::fennickPanelColorForSidebarBackground());
  } else {
    setBackgroundColor(VELPanelResources::panelColorForSidebarBackground());
    dividerView_ = platform::View::make({0, size.height - 2, size.width, 2});
    dividerView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                      platform::AutoresizingFlexibleTopMargin);
    dividerView_->setBackgroundColor(VELPanelResources::panelColorForDividerBackground());
    addSubview(dividerView_);
  }
  const platform::Point origin =
      appearance_ == 1 ? platform::Point{16, 54} : platform::Point{29, 0};
  titleLabel_ =
      platform::View::make<platform::Label>({origin.x, origin.y, size.width - 29, size.height});
  titleLabel_->setFont(
      VELResources::sharedInstance()->boldTextFontWithSize(appearance_ == 1 ? 14 : 16));
  titleLabel_->setTextColor(platform::Color::white(1));
  titleLabel_->setBackgroundColor(platform::Color::clear());
  // Added last so that the title is drawn over the background image.
  addSubview(titleLabel_);
}

void VELSidebarHeaderView::setText(std::string text) {
  text_ = std::move(text);
  titleLabel_->setText(text_);
}

void VELSidebarHeaderView::setHeaderBackgroundImage(std::shared_ptr<const platform::Image> image) {
  // Only appearance 1 has a background view; otherwise the image is dropped, not kept for later.
  if (!backgroundView_) return;
  auto frame = backgroundView_->frame();
  // Read the height before the image is moved away two lines below.
  frame.size.height = image ? image->size().height : 0;
  backgroundView_->setImage(std::move(image));
  backgroundView_->setFrame(frame);
}

void VELSidebarHeaderView::setBorderlessHeader(bool borderless) {
  borderlessHeader_ = borderless;
  // The flag is recorded even when there is no divider to hide.
  if (dividerView_) dividerView_->setHidden(borderless);
}
