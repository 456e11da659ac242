#pragma once

#include <memory>

#include "loom/LMSnapshotRotation.h"

// The snapshot rotation of a table view: it is its own delegate and keeps the cells' content
// from stretching, so that only the column just left of the area to the right of the first
// visible cell's content stretches. The views come from the forwarding delegate, which
// setDelegate with any other object sets.
class LMTableViewSnapshotRotation
    : public LMSnapshotRotation,
      public LMSnapshotRotationDelegate,
      public std::enable_shared_from_this<LMTableViewSnapshotRotation> {
  struct PassKey {};

 public:
  static std::shared_ptr<LMTableViewSnapshotRotation> create(
      std::weak_ptr<LMSnapshotRotationDelegate> delegate = {});
  explicit LMTableViewSnapshotRotation(PassKey) {}

  // With this object itself: the delegate proper; with any other: the forwarding delegate.
  void setDelegate(std::weak_ptr<LMSnapshotRotationDelegate> delegate) override;
  std::shared_ptr<LMSnapshotRotationDelegate> forwardingDelegate() const {
    return forwardingDelegate_.lock();
  }

  std::shared_ptr<platform::View> containerViewForSnapshotRotation(
      LMSnapshotRotation& rotation) override;
  std::shared_ptr<platform::View> rotatingViewForSnapshotRotation(
      LMSnapshotRotation& rotation) override;
  // Zero insets unless the rotating view is a table with a visible cell.
  std::optional<platform::EdgeInsets> fixedInsetsForSnapshotRotation(
      LMSnapshotRotation& rotation) override;

 private:
  std::weak_ptr<LMSnapshotRotationDelegate> forwardingDelegate_;
};
