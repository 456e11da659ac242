/*
 * Ties the light error object to its parent class and to the light view class, which is what makes
 * its row appear in the light style.
 */
#include "ui-toolkit/content-views/VELLightErrorContentViewObject.h"

#include "ui-toolkit/content-views/VELLightErrorContentView.h"

const LMClass& VELLightErrorContentViewObject::classObject() {
  static const LMClass cls("VELLightErrorContentViewObject",
                           &VELErrorContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELLightErrorContentViewObject::contentViewClass() const {
  return VELLightErrorContentViewClass::shared();
}
