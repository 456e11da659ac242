#pragma once

#include "platform/ui/Button.h"
#include "ui-toolkit/common/VELRTLLayout.h"

class VELSideViewSignInButtonClass : public platform::ButtonClass {
 public:
  static const VELSideViewSignInButtonClass& shared();
  std::string_view name() const override { return "VELSideViewSignInButton"; }
  const ViewClass* superclass() const override { return &platform::ButtonClass::shared(); }
};

// The sign-in header's button: its title starts where the item rows' titles start, whatever
// the width of its picture.
class VELSideViewSignInButton : public platform::Button, public VELRTLLayout {
 public:
  // Picture and title together take this much before the title.
  static constexpr float kTitleInset = 72;

  const platform::ViewClass& metadata() const override {
    return VELSideViewSignInButtonClass::shared();
  }
  bool vel_shouldRelayoutSubviewsForRTL() const override { return VELUserInterfaceIsRightToLeft(); }
  platform::Rect titleRectForContentRect(const platform::Rect& contentRect) const override;
  void layoutSubviews() override;
};
