/*
 * Creates shared form elements and supplies their class object, which descends from LMObject's
 * class.
 */
#include "loom/LMFormElement.h"

std::shared_ptr<LMFormElement> LMFormElement::elementWithID(std::int32_t elementID) {
  return std::make_shared<LMFormElement>(elementID);
}

const LMClass& LMFormElement::classObject() {
  static const LMClass cls("LMFormElement", &LMObject::classObject());
  return cls;
}
