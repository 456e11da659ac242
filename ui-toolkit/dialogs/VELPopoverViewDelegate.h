#pragma once

class VELPopoverView;

// Hears when a popover has finished animating in or out.
class VELPopoverViewDelegate {
 public:
  virtual ~VELPopoverViewDelegate() = default;
  virtual void popoverViewDidAppear(VELPopoverView& popoverView) = 0;
  virtual void popoverViewDidDisappear(VELPopoverView& popoverView) = 0;
};
