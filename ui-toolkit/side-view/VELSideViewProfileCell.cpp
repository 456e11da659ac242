#include "ui-toolkit/side-view/VELSideViewProfileCell.h"

const VELSideViewProfileCellClass& VELSideViewProfileCellClass::shared() {
  static const VELSideViewProfileCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELSideViewProfileCellClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELSideViewProfileCell>(frame);
}

#include <limits>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/panels/VELPanelResources.h"

void VELSideViewProfileCell::setUp(const platform::Rect& frame) {
  CollectionViewCell::setUp(frame);
  setClipsToBounds(true);
  avatarView_ = platform::View::make<platform::ImageView>();
  emailLabel_ = platform::View::make<platform::Label>();
  emailLabel_->setBackgroundColor(platform::Color::clear());
  emailLabel_->setFont(VELPanelResources::panelFontForSideViewProfileCellEmail());
  emailLabel_->setNumberOfLines(1);
  emailLabel_->setTextColor(VELPanelResources::panelColorForSideViewCellText());
  contentView()->addSubview(avatarView_);
  contentView()->addSubview(emailLabel_);
}

const std::string& VELSideViewProfileCell::email() const {
  return emailLabel_->text();
}

void VELSideViewProfileCell::setEmail(std::string email) {
  setAccessibilityLabel(email);
  emailLabel_->setText(std::move(email));
  setNeedsLayout();
}

void VELSideViewProfileCell::setProfileImage(std::shared_ptr<const platform::Image> image) {
  avatarView_->setImage(std::move(image));
}

void VELSideViewProfileCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  const bool collapsed = bounds().height() < std::numeric_limits<float>::epsilon();
  setIsAccessibilityElement(!collapsed);
  setAccessibilityElementsHidden(collapsed);
}

void VELSideViewProfileCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  avatarView_->setImage(nullptr);
  emailLabel_->setText({});
}
