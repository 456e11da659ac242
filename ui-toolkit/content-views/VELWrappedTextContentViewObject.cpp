/*
 * Links the wrapping row's object to its view class, through which callers measure the row and
 * make its view.
 */
#include "ui-toolkit/content-views/VELWrappedTextContentViewObject.h"

#include "ui-toolkit/content-views/VELWrappedTextContentView.h"

const LMClass& VELWrappedTextContentViewObject::classObject() {
  static const LMClass cls("VELWrappedTextContentViewObject",
                           &VELTextContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELWrappedTextContentViewObject::contentViewClass() const {
  return VELWrappedTextContentViewClass::shared();
}
