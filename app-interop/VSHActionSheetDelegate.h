#pragma once

class VSHActionSheet;

// Told what the user did with an action sheet.
class VSHActionSheetDelegate {
 public:
  virtual ~VSHActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(VSHActionSheet& actionSheet, int buttonIndex) = 0;
  virtual void actionSheetCancel(VSHActionSheet& actionSheet) = 0;
};
