#include "ui-toolkit/content-views/VELLightErrorContentViewObject.h"

#include <utility>

#include "ui-toolkit/content-views/VELLightErrorContentView.h"

std::shared_ptr<VELLightErrorContentViewObject> VELLightErrorContentViewObject::objectWithTitle(
    std::optional<std::string> title) {
  auto object = std::make_shared<VELLightErrorContentViewObject>(std::move(title));
  setUpForFactory(*object);
  return object;
}

const LMClass& VELLightErrorContentViewObject::classObject() {
  static const LMClass cls("VELLightErrorContentViewObject",
                           &VELErrorContentViewObject::classObject());
  return cls;
}

const VELContentViewClass& VELLightErrorContentViewObject::contentViewClass() const {
  return VELLightErrorContentViewClass::shared();
}
