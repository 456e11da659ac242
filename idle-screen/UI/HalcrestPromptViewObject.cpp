/*
 * Links the prompt's data object to the shared view class that measures the card and makes its
 * view.
 */
#include "idle-screen/UI/HalcrestPromptViewObject.h"

#include "idle-screen/UI/HalcrestPromptView.h"

const LMClass& HalcrestPromptViewObject::classObject() {
  static const LMClass cls("HalcrestPromptViewObject", &LMObject::classObject());
  return cls;
}

const VELContentViewClass& HalcrestPromptViewObject::contentViewClass() const {
  return HalcrestPromptViewClass::shared();
}
