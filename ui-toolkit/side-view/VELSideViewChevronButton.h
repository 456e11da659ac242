#pragma once

#include <memory>

#include "platform/ui/Button.h"

// The button that opens and closes the profiles list; its chevron turns over when selected.
class VELSideViewChevronButton : public platform::Button {
 public:
  VELSideViewChevronButton() : platform::Button(platform::ButtonType::Custom) {}
  static std::shared_ptr<VELSideViewChevronButton> chevronButton();

  void setSelected(bool selected) override;
};
