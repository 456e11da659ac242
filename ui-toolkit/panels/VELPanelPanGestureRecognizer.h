#pragma once

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Point.h"
#include "platform/ui/PanGestureRecognizer.h"

// The panel's drag recognizer: remembers where the drag began and the panning view's transform
// at that moment. An edge-only one begins only for touches near the left edge.
class VELPanelPanGestureRecognizer : public platform::PanGestureRecognizer {
 public:
  static constexpr float kEdgeWidth = 25;

  platform::Point startPoint;
  platform::AffineTransform startTransform;
  bool trackingPan = false;
  bool edgeOnly = false;
};
