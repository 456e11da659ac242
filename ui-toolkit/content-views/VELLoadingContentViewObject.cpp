/*
 * Creates loading objects and links them to the loading view class, with LMObject as the parent in
 * the class hierarchy.
 */
#include "ui-toolkit/content-views/VELLoadingContentViewObject.h"

#include "ui-toolkit/content-views/VELLoadingContentView.h"

std::shared_ptr<VELLoadingContentViewObject>
VELLoadingContentViewObject::loadingContentViewObject() {
  return std::make_shared<VELLoadingContentViewObject>();
}

const LMClass& VELLoadingContentViewObject::classObject() {
  static const LMClass cls("VELLoadingContentViewObject", &LMObject::classObject());
  return cls;
}

const VELContentViewClass& VELLoadingContentViewObject::contentViewClass() const {
  return VELLoadingContentViewClass::shared();
}
