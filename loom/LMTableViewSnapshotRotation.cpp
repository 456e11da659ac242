/*
 * Sits between a snapshot rotation and an outside delegate. The rotation asks this object, which
 * passes the questions about views on to the forwarding delegate and works out the fixed insets
 * itself from the table it gets back.
 */
#include "loom/LMTableViewSnapshotRotation.h"

#include <algorithm>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform;

std::shared_ptr<LMTableViewSnapshotRotation> LMTableViewSnapshotRotation::create(
    std::weak_ptr<LMSnapshotRotationDelegate> delegate) {
  auto rotation = std::make_shared<LMTableViewSnapshotRotation>(PassKey{});
  // The qualified call skips the override below and makes the object its own delegate. The
  // caller's delegate then goes through the override and becomes the forwarding one.
  rotation->LMSnapshotRotation::setDelegate(
      std::static_pointer_cast<LMSnapshotRotationDelegate>(rotation));
  rotation->setDelegate(std::move(delegate));
  return rotation;
}

void LMTableViewSnapshotRotation::setDelegate(std::weak_ptr<LMSnapshotRotationDelegate> delegate) {
  const auto given = delegate.lock();
  // An empty or expired pointer is not this object, so it replaces the forwarding delegate and
  // leaves the delegate proper alone.
  if (given && given.get() == static_cast<LMSnapshotRotationDelegate*>(this)) {
    LMSnapshotRotation::setDelegate(std::move(delegate));
  } else {
    forwardingDelegate_ = std::move(delegate);
  }
}

std::shared_ptr<View> LMTableViewSnapshotRotation::containerViewForSnapshotRotation(
    LMSnapshotRotation& rotation) {
  const auto forwarding = forwardingDelegate();
  return forwarding ? forwarding->containerViewForSnapshotRotation(rotation) : nullptr;
}

std::shared_ptr<View> LMTableViewSnapshotRotation::rotatingViewForSnapshotRotation(
    LMSnapshotRotation& rotation) {
  const auto forwarding = forwardingDelegate();
  return forwarding ? forwarding->rotatingViewForSnapshotRotation(rotation) : nullptr;
}

std::optional<EdgeInsets> LMTableViewSnapshotRotation::fixedInsetsForSnapshotRotation(
    LMSnapshotRotation& rotation) {
  const auto table =
      std::dynamic_pointer_cast<TableView>(rotatingViewForSnapshotRotation(rotation));
  if (!table) return EdgeInsets{};
  const auto cells = table->visibleCells();
  if (cells.empty()) return EdgeInsets{};
  const auto& content = cells.front()->contentView();
  // The right end of the content in the table's coordinates; what lies beyond it, such as an
  // accessory, is the right inset.
  const Point contentEnd =
      table->convertPointFromView({content->bounds().size.width, 0}, content.get());
  const float right = table->bounds().size.width - contentEnd.x;
  const float narrower =
      std::min(frameAfterRotation().size.width, frameBeforeRotation().size.width);
  // If the content ends at 300 in a table 320 wide and the narrower frame is 320, right is 20 and
  // left is 299, which leaves one point to stretch. Using the narrower width keeps the insets
  // within both frames.
  return EdgeInsets{0, narrower - right - 1, 0, right};
}
