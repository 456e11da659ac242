#pragma once

#include <memory>

#include "platform/ui/Button.h"

class VELButtonClass : public platform::ButtonClass {
 public:
  static const VELButtonClass& shared();
  std::string_view name() const override { return "VELButton"; }
  const platform::ViewClass* superclass() const override {
    return &platform::ButtonClass::shared();
  }
};

// The toolkit's action buttons: custom buttons in the toolkit's looks, made only by the
// factories. A one-line title sits centred in a 44-point tall button.
class VELButton : public platform::Button {
 public:
  VELButton() : platform::Button(platform::ButtonType::Custom) {}
  const platform::ViewClass& metadata() const override { return VELButtonClass::shared(); }

  static std::shared_ptr<VELButton> actionButton();
  // Title shadow one point down in translucent black.
  static std::shared_ptr<VELButton> actionButtonWithShadowedTitle();
  static std::shared_ptr<VELButton> primaryActionButton();
  static std::shared_ptr<VELButton> normalActionButton();
  static std::shared_ptr<VELButton> cancelActionButton();
  static std::shared_ptr<VELButton> destructiveActionButton();
  static std::shared_ptr<VELButton> darkNormalActionButton();
};
