#include "ui-toolkit/side-view/VELSideViewItemSectionHeaderView.h"

const VELSideViewItemSectionHeaderViewClass& VELSideViewItemSectionHeaderViewClass::shared() {
  static const VELSideViewItemSectionHeaderViewClass metadata;
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELSideViewItemSectionHeaderViewClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELSideViewItemSectionHeaderView>(frame);
}

#include "platform/ui/Label.h"

void VELSideViewItemSectionHeaderView::setUp(const platform::Rect& frame) {
  CollectionReusableView::setUp(frame);
  setClipsToBounds(true);
  titleLabel_ = platform::View::make<platform::Label>();
  addSubview(titleLabel_);
}

const std::string& VELSideViewItemSectionHeaderView::title() const {
  return titleLabel_->text();
}

void VELSideViewItemSectionHeaderView::setTitle(std::string title) {
  titleLabel_->setText(std::move(title));
  setNeedsLayout();
}

void VELSideViewItemSectionHeaderView::prepareForReuse() {
  titleLabel_->setText({});
}
