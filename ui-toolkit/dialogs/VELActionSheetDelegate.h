#pragma once

class VELActionSheet;

// Hears when an action sheet has gone; both optional, each returns whether it was handled (a
// popover sheet sends only the first one handled).
class VELActionSheetDelegate {
 public:
  virtual ~VELActionSheetDelegate() = default;
  virtual bool actionSheetDidDisappear(VELActionSheet& /*actionSheet*/) { return false; }
  virtual bool actionSheetDidDisappear(VELActionSheet& /*actionSheet*/, bool /*cancelAction*/) {
    return false;
  }
};
