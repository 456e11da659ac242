/*
 * Links the weighted row's object to the view class that measures and shows it, and registers its
 * runtime class under that of the text row object.
 */
#include "ui-toolkit/content-views/VELWeightedValueContentViewObject.h"

#include "ui-toolkit/content-views/VELWeightedValueContentView.h"

const LMClass& VELWeightedValueContentViewObject::classObject() {
  static const LMClass cls("VELWeightedValueContentViewObject",
                           &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELWeightedValueContentViewObject::contentViewClass() const {
  return VELWeightedValueContentViewClass::shared();
}
