#pragma once

#include "ui-toolkit/dialogs/VELActionSheetDelegate.h"

class VELPopoverActionSheet;

// A popover sheet's delegate may answer these instead of the general disappearance calls;
// each returns whether it was handled.
class VELPopoverActionSheetDelegate : public VELActionSheetDelegate {
 public:
  virtual bool popoverActionSheetDidDisappear(VELPopoverActionSheet& /*sheet*/,
                                              bool /*cancelAction*/) {
    return false;
  }
  virtual bool popoverActionSheetDidDisappear(VELPopoverActionSheet& /*sheet*/) { return false; }
};
