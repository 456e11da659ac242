#pragma once

#include "ui-toolkit/content-views/VELErrorContentView.h"

class VELLightErrorContentViewClass : public VELErrorContentViewClass {
 public:
  static const VELLightErrorContentViewClass& shared();
  std::string_view name() const override { return "VELLightErrorContentView"; }
  const ViewClass* superclass() const override { return &VELErrorContentViewClass::shared(); }
  std::shared_ptr<platform::View> makeContentView() const override;
  platform::Font textFont() const override;
  // The light text colour, whatever the object says.
  std::optional<platform::Color> textColorFromObject(const LMObject* object) const override;
};

// An error in the light style: a regular, light-coloured title.
class VELLightErrorContentView : public VELErrorContentView {
 public:
  const platform::ViewClass& metadata() const override {
    return VELLightErrorContentViewClass::shared();
  }

 protected:
  void didSetUp() override;
};
