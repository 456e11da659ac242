#pragma once

#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// A title at the left and its value (the detail text) at the right, sharing the width by weight.
class VELWeightedValueContentViewObject : public VELTextContentViewObject {
 public:
  using VELTextContentViewObject::VELTextContentViewObject;
  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;

  // Negative: the view class's weight.
  float leftTextWeight() const { return leftTextWeight_; }
  void setLeftTextWeight(float weight) { leftTextWeight_ = weight; }
  float rightTextWeight() const { return rightTextWeight_; }
  void setRightTextWeight(float weight) { rightTextWeight_ = weight; }

 private:
  float leftTextWeight_ = -1;
  float rightTextWeight_ = -1;
};
