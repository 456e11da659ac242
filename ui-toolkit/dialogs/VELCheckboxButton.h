#pragma once

#include "platform/ui/Button.h"

class VELCheckboxButtonClass : public platform::ViewClass {
 public:
  static const VELCheckboxButtonClass& shared();
  std::string_view name() const override { return "VELCheckboxButton"; }
  const platform::ViewClass* superclass() const override {
    return &platform::ButtonClass::shared();
  }
};

// The dialog's checkbox: a button whose selected state is the check.
class VELCheckboxButton : public platform::Button {
 public:
  const platform::ViewClass& metadata() const override { return VELCheckboxButtonClass::shared(); }
  void layoutSubviews() override;
};
