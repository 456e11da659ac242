#pragma once

class VELAlertView;

// Hears when an alert has gone; both optional.
class VELAlertViewDelegate {
 public:
  virtual ~VELAlertViewDelegate() = default;
  virtual void alertViewDidDisappear(VELAlertView& /*alertView*/) {}
  virtual void alertViewDidDisappear(VELAlertView& /*alertView*/, bool /*cancelAction*/) {}
};
