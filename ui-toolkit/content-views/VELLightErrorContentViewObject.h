#pragma once

#include "ui-toolkit/content-views/VELErrorContentViewObject.h"

// An error shown in the lighter style.
class VELLightErrorContentViewObject : public VELErrorContentViewObject {
 public:
  using VELErrorContentViewObject::VELErrorContentViewObject;
  static std::shared_ptr<VELLightErrorContentViewObject> objectWithTitle(
      std::optional<std::string> title);

  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
};
