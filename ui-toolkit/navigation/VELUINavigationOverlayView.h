#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

// Adopted by overlay views that may stay on screen when the navigation controller changes
// screens; other overlay views leave with the screen they were laid over.
class VELUINavigationOverlayView {
 public:
  virtual ~VELUINavigationOverlayView() = default;
  virtual bool shouldBePreservedBetweenViewController(
      const std::shared_ptr<platform::ViewController>& from,
      const std::shared_ptr<platform::ViewController>& to) = 0;
};
