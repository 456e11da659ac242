#pragma once

#include "platform/ui/View.h"

class VELDialogContentViewClass : public platform::ViewClass {
 public:
  static const VELDialogContentViewClass& shared();
  std::string_view name() const override { return "VELDialogContentView"; }
  const platform::ViewClass* superclass() const override { return &platform::ViewClass::shared(); }
};

// A dialog's custom content area: its subviews fill it, and the first one sizes it.
class VELDialogContentView : public platform::View {
 public:
  const platform::ViewClass& metadata() const override {
    return VELDialogContentViewClass::shared();
  }
  void layoutSubviews() override;
  platform::Size sizeThatFits(platform::Size size) const override;
};
