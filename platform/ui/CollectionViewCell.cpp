/*
 * Stacks a cell's optional backgrounds beneath its content view and shows the selected one while
 * the cell is selected or highlighted. setUp has to run before a selected background is set,
 * because that view is inserted relative to the content view made there. Both state setters and
 * the selected background's setter end in the same visibility step.
 */
#include "platform/ui/CollectionViewCell.h"

namespace platform {
namespace {

constexpr std::uint32_t kFlexibleSize = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;

}  // namespace

const CollectionViewCellClass& CollectionViewCellClass::shared() {
  static const CollectionViewCellClass metadata;
  return metadata;
}

std::shared_ptr<CollectionReusableView> CollectionViewCellClass::makeView(const Rect& frame) const {
  return View::make<CollectionViewCell>(frame);
}

void CollectionViewCell::setUp(const Rect& frame) {
  CollectionReusableView::setUp(frame);
  contentView_ = View::make(bounds());
  contentView_->setAutoresizingMask(kFlexibleSize);
  addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
  replaceBackground(backgroundView_, std::move(view));
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  replaceBackground(selectedBackgroundView_, std::move(view));
  // A view set while the cell is unselected and unhighlighted must start hidden.
  showSelectedBackground();
}

// Bottom to top: background, selected background, content.
void CollectionViewCell::replaceBackground(std::shared_ptr<View>& slot,
                                           std::shared_ptr<View> view) {
  if (slot == view) return;
  if (slot) slot->removeFromSuperview();
  slot = std::move(view);
  if (!slot) return;
  slot->setFrame(bounds());
  slot->setAutoresizingMask(kFlexibleSize);
  // slot refers to the member itself, so its address tells which background is being replaced.
  if (&slot == &backgroundView_)
    insertSubview(slot, 0);
  else
    insertSubviewBelow(slot, *contentView_);
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  showSelectedBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  showSelectedBackground();
}

void CollectionViewCell::showSelectedBackground() {
  // Either flag is enough: clearing the highlight of a selected cell leaves the view showing.
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::prepareForReuse() {
  CollectionReusableView::prepareForReuse();
  // Virtual calls, so overrides in subclasses also reset their own look.
  setSelected(false);
  setHighlighted(false);
}

}  // namespace platform
