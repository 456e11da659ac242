#pragma once

#include "ui-toolkit/content-views/VELTextContentViewObject.h"

// A text row whose title and detail wrap onto as many lines as they need.
class VELWrappedTextContentViewObject : public VELTextContentViewObject {
 public:
  using VELTextContentViewObject::VELTextContentViewObject;
  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
};
