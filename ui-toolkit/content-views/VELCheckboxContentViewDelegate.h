#pragma once

class VELCheckboxContentViewObject;

// Hears of a checkbox object's changed state.
class VELCheckboxContentViewDelegate {
 public:
  virtual ~VELCheckboxContentViewDelegate() = default;
  virtual void checkboxObject(VELCheckboxContentViewObject& object, bool checked) = 0;
};
