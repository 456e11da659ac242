/*
 * Hosts a block-drawn view as a table row. The same block serves twice: the cell class calls it
 * without a cell to learn the row height, and the block view calls it later to draw. Each update
 * passes the row's block and object on to the view and asks for a redraw.
 */
#include "loom/LMDrawRectBlockCell.h"

#include <utility>

#include "platform/ui/TableView.h"

const LMDrawRectBlockCellClass& LMDrawRectBlockCellClass::shared() {
  static const LMDrawRectBlockCellClass metadata;
  return metadata;
}

std::shared_ptr<platform::TableViewCell> LMDrawRectBlockCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<LMDrawRectBlockCell>(
      {0, 0, 320, platform::TableViewCell::kDefaultHeight}, style, std::move(reuseIdentifier));
}

std::optional<float> LMDrawRectBlockCellClass::heightForObject(
    const LMObjectPtr& object, platform::IndexPath /*indexPath*/,
    platform::TableView& tableView) const {
  const auto* drawn = dynamic_cast<const LMDrawRectBlockCellObject*>(object.get());
  // Another kind of object, or an empty block that would throw if called, gives no height.
  if (!drawn || !drawn->block()) return std::nullopt;
  return drawn->block()(tableView.bounds(), drawn->object(), nullptr);
}

LMDrawRectBlockCell::LMDrawRectBlockCell(platform::TableViewCellStyle /*style*/,
                                         std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

void LMDrawRectBlockCell::setUp(const platform::Rect& frame) {
  TableViewCell::setUp(frame);
  setSelectionStyle(platform::TableViewCellSelectionStyle::None);
  blockView_ = platform::View::make<LMDrawRectBlockView>(contentView()->bounds());
  blockView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                                  platform::AutoresizingFlexibleHeight);
  // A resized row is drawn afresh, not stretched from its old picture.
  blockView_->setContentMode(platform::ViewContentMode::Redraw);
  contentView()->addSubview(blockView_);
  textLabel()->removeFromSuperview();
  imageView()->removeFromSuperview();
  // The detail label may be null, so it is checked first.
  if (detailTextLabel()) detailTextLabel()->removeFromSuperview();
}

bool LMDrawRectBlockCell::shouldUpdateCellWithObject(const LMObjectPtr& object) {
  if (const auto* drawn = dynamic_cast<const LMDrawRectBlockCellObject*>(object.get())) {
    blockView_->setBlock(drawn->block());
    blockView_->setObject(drawn->object());
  }
  // The view keeps this weakly; the cell owns the view, so a strong pointer back would keep both
  // alive forever.
  blockView_->setCell(std::static_pointer_cast<platform::TableViewCell>(shared_from_this()));
  // The view's setters only store their values, so the redraw must be requested here.
  blockView_->setNeedsDisplay();
  return true;
}
