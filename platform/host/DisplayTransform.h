#pragma once

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/Screen.h"

namespace platform {

// How the host shows a screen so that the interface stands upright. Where the screen's
// coordinates follow the interface orientation they are upright already; where the screen keeps
// its portrait coordinates (older platform versions) and the interface turns inside the windows,
// the host turns the picture back.
class DisplayTransform {
 public:
  static DisplayTransform of(const Screen& screen);

  // In device-independent pixels, one per point.
  Size displaySize() const { return displaySize_; }
  const AffineTransform& screenToDisplay() const { return screenToDisplay_; }
  Point toScreen(Point displayPoint) const;
  Point toDisplay(Point screenPoint) const { return screenToDisplay_.apply(screenPoint); }
  Rect toDisplay(const Rect& screenRect) const { return screenRect.applying(screenToDisplay_); }

  bool operator==(const DisplayTransform&) const = default;

 private:
  Size displaySize_;
  AffineTransform screenToDisplay_;
};

}  // namespace platform
