#include "ui-toolkit/side-view/VELSideViewItemCell.h"

const VELSideViewItemCellClass& VELSideViewItemCellClass::shared() {
  static const VELSideViewItemCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::CollectionReusableView> VELSideViewItemCellClass::makeView(
    const platform::Rect& frame) const {
  return platform::View::make<VELSideViewItemCell>(frame);
}

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/side-view/VELSideViewItem.h"

namespace {

std::shared_ptr<platform::View> defaultSelectedBackground() {
  auto view = platform::View::make<platform::View>();
  view->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  view->setBackgroundColor(VELPanelResources::panelColorForSideViewCellSelectedBackground());
  return view;
}

}  // namespace

void VELSideViewItemCell::setUp(const platform::Rect& frame) {
  CollectionViewCell::setUp(frame);
  iconView_ = platform::View::make<platform::ImageView>();
  titleLabel_ = platform::View::make<platform::Label>();
  titleLabel_->setBackgroundColor(platform::Color::clear());
  titleLabel_->setFont(VELPanelResources::panelFontForSideViewItemCellTitle());
  titleLabel_->setNumberOfLines(1);
  titleLabel_->setTextColor(VELPanelResources::panelColorForSideViewCellText());
  setSelectedBackgroundView(defaultSelectedBackground());
  contentView()->addSubview(iconView_);
  contentView()->addSubview(titleLabel_);
  setIsAccessibilityElement(true);
}

void VELSideViewItemCell::updateCellWithItem(std::shared_ptr<VELSideViewItem> item) {
  item_ = std::move(item);
  if (!item_) return;
  iconView_->setHighlightedImage(item_->selectedIcon());
  titleLabel_->setHighlightedTextColor(item_->selectedTextColor());
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = item_->accessoryView();
  if (accessoryView_) addSubview(accessoryView_);
  titleLabel_->setText(item_->title());
  iconView_->setImage(item_->icon());
  setAccessibilityLabel(item_->title());
  setNeedsLayout();
}

void VELSideViewItemCell::setSelected(bool selected) {
  CollectionViewCell::setSelected(selected);
  updateHighlight();
}

void VELSideViewItemCell::setHighlighted(bool highlighted) {
  CollectionViewCell::setHighlighted(highlighted);
  updateHighlight();
}

void VELSideViewItemCell::updateHighlight() {
  const bool lit = isSelected() || isHighlighted();
  titleLabel_->setHighlighted(lit);
  iconView_->setHighlighted(lit);
}

void VELSideViewItemCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  titleLabel_->setText({});
  setSelected(false);
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = nullptr;
  setSelectedBackgroundView(defaultSelectedBackground());
}
