#pragma once

class VELActionSheet;

// Hears when an action sheet has gone; both optional.
class VELActionSheetDelegate {
 public:
  virtual ~VELActionSheetDelegate() = default;
  virtual void actionSheetDidDisappear(VELActionSheet& /*actionSheet*/) {}
  virtual void actionSheetDidDisappear(VELActionSheet& /*actionSheet*/, bool /*cancelAction*/) {}
};
