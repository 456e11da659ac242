/*
 * Ties the device card to its drawing side by giving its runtime class and the content view class
 * for it.
 */
#include "idle-screen/UI/HalcrestContentViewObject.h"

#include "idle-screen/UI/HalcrestContentView.h"

const LMClass& HalcrestContentViewObject::classObject() {
  static const LMClass cls("HalcrestContentViewObject", &LMObject::classObject());
  return cls;
}

const VELContentViewClass& HalcrestContentViewObject::contentViewClass() const {
  return HalcrestContentViewClass::shared();
}
