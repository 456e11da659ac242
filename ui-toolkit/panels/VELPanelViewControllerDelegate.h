#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class VELPanelPanGestureRecognizer;
class VELPanelViewController;

// Told before the panel opens or closes and of each step of a drag. Every notice is optional
// and answers whether it was handled.
class VELPanelViewControllerDelegate {
 public:
  virtual ~VELPanelViewControllerDelegate() = default;
  virtual bool willOpenChildViewController(
      VELPanelViewController& /*panelController*/,
      const std::shared_ptr<platform::ViewController>& /*child*/, bool /*animated*/,
      double /*duration*/) {
    return false;
  }
  virtual bool willCloseChildViewController(
      VELPanelViewController& /*panelController*/,
      const std::shared_ptr<platform::ViewController>& /*child*/, bool /*animated*/,
      double /*duration*/) {
    return false;
  }
  virtual bool didTrackPanGesture(VELPanelViewController& /*panelController*/,
                                  VELPanelPanGestureRecognizer& /*recognizer*/, float /*deltaX*/) {
    return false;
  }
};
