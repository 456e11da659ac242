#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

class VELPanelViewController;

// Adopted by controllers inside a panel container that want to know when the panel shows and
// hides. Every notice is optional and answers whether it was handled.
class VELPanelViewControllerChild {
 public:
  virtual ~VELPanelViewControllerChild() = default;
  virtual bool willShowPanelViewController(
      VELPanelViewController& /*panelController*/,
      const std::shared_ptr<platform::ViewController>& /*panel*/) {
    return false;
  }
  virtual bool didHidePanelViewController(
      VELPanelViewController& /*panelController*/,
      const std::shared_ptr<platform::ViewController>& /*panel*/) {
    return false;
  }
};
