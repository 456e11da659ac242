#pragma once

class VELSwitchContentViewObject;

// Hears of a switch row's change made by the user.
class VELSwitchContentViewDelegate {
 public:
  virtual ~VELSwitchContentViewDelegate() = default;
  // Optional: answers whether it handled the change; the default answer (false) lets the
  // object's block have it.
  virtual bool switchObject(VELSwitchContentViewObject& /*object*/, bool /*on*/) { return false; }
};
