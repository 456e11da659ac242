/*
 * Gives the light error object its own factories and class identity, with content and button logic
 * inherited. It inherits the factory template twice, once for the plain error type through its
 * base and once for its own. The using declarations settle which one a call means; without them
 * the names would be ambiguous.
 */
#pragma once

#include "ui-toolkit/content-views/VELErrorContentViewObject.h"
#include "ui-toolkit/content-views/VELErrorContentViewObjectFactories.h"

// An error shown in the lighter style; its factories make light objects.
class VELLightErrorContentViewObject
    : public VELErrorContentViewObject,
      public VELErrorContentViewObjectFactories<VELLightErrorContentViewObject> {
 public:
  using VELErrorContentViewObject::VELErrorContentViewObject;
  using VELErrorContentViewObjectFactories<VELLightErrorContentViewObject>::objectWithTitle;
  using VELErrorContentViewObjectFactories<VELLightErrorContentViewObject>::objectWithNetworkError;
  using VELErrorContentViewObjectFactories<VELLightErrorContentViewObject>::objectWithError;

  // Hides the base class's static of the same name, so code that names this type gets the light
  // class.
  static const LMClass& classObject();
  const LMClass& objectClass() const override { return classObject(); }
  const VELContentViewClass& contentViewClass() const override;
};
