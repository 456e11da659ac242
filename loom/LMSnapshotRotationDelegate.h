#pragma once

#include <memory>
#include <optional>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/View.h"

class LMSnapshotRotation;

// Supplies the views of a snapshot rotation.
class LMSnapshotRotationDelegate {
 public:
  virtual ~LMSnapshotRotationDelegate() = default;
  // The view the snapshots are shown in, and the view that rotates (a subview of it).
  virtual std::shared_ptr<platform::View> containerViewForSnapshotRotation(
      LMSnapshotRotation& rotation) = 0;
  virtual std::shared_ptr<platform::View> rotatingViewForSnapshotRotation(
      LMSnapshotRotation& rotation) = 0;
  // The parts of the snapshots that must not stretch; empty: not implemented (all stretches).
  virtual std::optional<platform::EdgeInsets> fixedInsetsForSnapshotRotation(
      LMSnapshotRotation& /*rotation*/) {
    return std::nullopt;
  }
};
