/*
 * Supplies the class record, made once on the first call and then shared, and the view class that
 * draws these objects.
 */
#include "idle-screen/UI/PlixingViewObject.h"

#include "idle-screen/UI/PlixingView.h"

const LMClass& PlixingViewObject::classObject() {
  static const LMClass cls("PlixingViewObject", &LMObject::classObject());
  return cls;
}

const VELContentViewClass& PlixingViewObject::contentViewClass() const {
  return PlixingViewClass::shared();
}
