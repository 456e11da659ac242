#pragma once

class VELActionSheetController;

// Hears when a controller's sheet has gone; both optional.
class VELActionSheetControllerDelegate {
 public:
  virtual ~VELActionSheetControllerDelegate() = default;
  virtual void actionSheetDidDisappear(VELActionSheetController& /*controller*/) {}
  virtual void actionSheetDidDisappear(VELActionSheetController& /*controller*/,
                                       bool /*cancelAction*/) {}
};
