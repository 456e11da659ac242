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
#include "ui-toolkit/panels/VELPanelResources.h"

void VELSideViewItemSectionHeaderView::setUp(const platform::Rect& frame) {
  CollectionReusableView::setUp(frame);
  setClipsToBounds(true);
  titleLabel_ = platform::View::make<platform::Label>();
  titleLabel_->setBackgroundColor(platform::Color::clear());
  titleLabel_->setFont(VELPanelResources::panelFontForSideViewSectionTitle());
  titleLabel_->setNumberOfLines(1);
  titleLabel_->setTextColor(VELPanelResources::panelColorForSideViewSectionText());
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
