/*
 * Shows one VELSideViewItem as a row of icon, title, optional subtitle and optional accessory.
 * setUp builds the permanent views, updateCellWithItem copies the item's values into them and
 * requests layout, and layoutSubviews takes the frames from the item's layout source. Before the
 * cell serves another row, prepareForReuse strips what the last item brought.
 */
#include "ui-toolkit/side-view/VELSideViewItemCell.h"

// One object for the whole process: layoutSubviews compares its address to recognise cells of
// exactly this class.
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
#include "ui-toolkit/common/VELRTLLayout.h"
#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/side-view/VELSideViewItem.h"
#include "ui-toolkit/side-view/VELSideViewItemLayoutSource.h"

namespace {

// Makes a new view per call, since a view can sit in only one cell at a time.
std::shared_ptr<platform::View> defaultSelectedBackground() {
  auto view = platform::View::make<platform::View>();
  // The view is made without a frame, so it relies on this mask to follow the cell's size.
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
  // The cell is a single accessibility element, labelled with the item's title in
  // updateCellWithItem.
  setIsAccessibilityElement(true);
}

void VELSideViewItemCell::updateCellWithItem(std::shared_ptr<VELSideViewItem> item) {
  item_ = std::move(item);
  // A null item leaves the previous content showing, and layoutSubviews then assigns no frames.
  if (!item_) return;
  iconView_->setHighlightedImage(item_->selectedIcon());
  titleLabel_->setHighlightedTextColor(item_->selectedTextColor());
  // Detach the former accessory before the pointer is replaced, or it would stay in the cell with
  // nothing left to remove it.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = item_->accessoryView();
  // Added to the cell and not to its content view, which is why layoutSubviews mirrors it
  // separately.
  if (accessoryView_) addSubview(accessoryView_);
  updateSubtitle(item_->subtitle());
  setBackgroundView(item_->backgroundView());
  // Set only when the item has one, so the default from setUp or prepareForReuse survives
  // otherwise.
  if (item_->selectedBackgroundView()) setSelectedBackgroundView(item_->selectedBackgroundView());
  titleLabel_->setLineBreakMode(
      item_->lineBreakMode().value_or(platform::LineBreakMode::TruncateTail));
  titleLabel_->setText(item_->title());
  iconView_->setImage(item_->icon());
  setAccessibilityLabel(item_->title());
  // Frames depend on the item's content, so new content needs a new layout pass.
  setNeedsLayout();
}

// Creates the label on first need and keeps it while subtitles follow one another; a missing or
// empty subtitle removes it, so layoutSubviews can use the pointer as its test.
void VELSideViewItemCell::updateSubtitle(const std::optional<std::string>& subtitle) {
  if (!subtitle || subtitle->empty()) {
    if (subtitleLabel_) subtitleLabel_->removeFromSuperview();
    subtitleLabel_ = nullptr;
    return;
  }
  if (!subtitleLabel_) {
    subtitleLabel_ = platform::View::make<platform::Label>();
    subtitleLabel_->setBackgroundColor(platform::Color::clear());
    subtitleLabel_->setFont(VELPanelResources::panelFontForSideViewItemCellSubtitle());
    subtitleLabel_->setNumberOfLines(1);
    subtitleLabel_->setTextColor(VELPanelResources::panelColorForSideViewCellTextSubtitle());
    contentView()->addSubview(subtitleLabel_);
  }
  subtitleLabel_->setText(*subtitle);
}

void VELSideViewItemCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  const auto layoutSource = item_ ? VELSideViewItem::layoutSourceForItem(item_.get()) : nullptr;
  if (layoutSource) {
    const auto spec = layoutSource->layoutSpecForItem(*item_, contentView()->bounds());
    iconView_->setFrame(spec.iconFrame);
    if (accessoryView_) accessoryView_->setFrame(spec.accessoryFrame);
    if (subtitleLabel_) subtitleLabel_->setFrame(spec.subtitleFrame);
    titleLabel_->setFrame(spec.titleFrame);
  }
  // A cell class that reports its own metadata object skips this mirroring.
  if (&metadata() == &VELSideViewItemCellClass::shared()) {
    // The cell answers; its content view holds what moves, and the accessory sits beside it.
    if (vel_shouldRelayoutSubviewsForRTL()) {
      // Must come after the frames are set above, because it flips the positions they give.
      vel_mirrorSubviewsForRTL(*contentView());
      if (accessoryView_) {
        auto frame = accessoryView_->frame();
        // Reflects the frame across the cell: with bounds from 0 to 300, an accessory spanning 240
        // to 280 moves to x = 300 - 280 = 20.
        frame.origin.x = bounds().maxX() - frame.maxX();
        accessoryView_->setFrame(frame);
      }
    }
  }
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
  // Either state lights the row, so a selected row stays lit when a touch ends and only its
  // highlight is cleared.
  const bool lit = isSelected() || isHighlighted();
  titleLabel_->setHighlighted(lit);
  iconView_->setHighlighted(lit);
}

void VELSideViewItemCell::prepareForReuse() {
  CollectionViewCell::prepareForReuse();
  titleLabel_->setText({});
  titleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  // Goes through updateHighlight, so the title and icon are also recomputed.
  setSelected(false);
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = nullptr;
  // The label is kept for the next item; updateSubtitle refills it or removes it.
  if (subtitleLabel_) subtitleLabel_->setText({});
  setBackgroundView(nullptr);
  // Drops any background the last item supplied, which updateCellWithItem would not replace for an
  // item without one.
  setSelectedBackgroundView(defaultSelectedBackground());
}
