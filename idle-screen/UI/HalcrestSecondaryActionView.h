/*
 * Extends the text content view with a fade applied on each update, and with the class object that
 * makes such views.
 */
#pragma once

#include "ui-toolkit/content-views/VELTextContentView.h"

class HalcrestSecondaryActionViewClass : public VELTextContentViewClass {
 public:
  static const HalcrestSecondaryActionViewClass& shared();
  std::string_view name() const override { return "HalcrestSecondaryActionView"; }
  // Written by hand to follow the C++ inheritance, so a change of base class needs a change here
  // too.
  const ViewClass* superclass() const override { return &VELTextContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
};

// A text row whose look comes from its secondary-action object, faded while disabled.
class HalcrestSecondaryActionView : public VELTextContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return HalcrestSecondaryActionViewClass::shared();
  }
  void updateViewWithObject(const LMObjectPtr& object) override;
};
