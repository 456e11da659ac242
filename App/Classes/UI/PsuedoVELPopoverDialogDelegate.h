#pragma once

class PsuedoVELPopoverDialog;

// Told as soon as a popover dialog starts to go away.
class PsuedoVELPopoverDialogDelegate {
 public:
  virtual ~PsuedoVELPopoverDialogDelegate() = default;
  virtual void popoverDialogDidDismiss(PsuedoVELPopoverDialog& dialog) = 0;
};
