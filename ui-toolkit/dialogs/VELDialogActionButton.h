#pragma once

#include "platform/ui/Button.h"
#include "ui-toolkit/common/VELMultiLineView.h"

class VELDialogActionButtonClass : public platform::ViewClass {
 public:
  static const VELDialogActionButtonClass& shared();
  std::string_view name() const override { return "VELDialogActionButton"; }
  const platform::ViewClass* superclass() const override {
    return &platform::ButtonClass::shared();
  }
};

// A dialog's titled action button: icon at the content's left edge, title after it, and a
// minimum height between its vertical content insets.
class VELDialogActionButton : public platform::Button,
                              public VELMultiLineButtonImplementsSizeThatFits {
 public:
  const platform::ViewClass& metadata() const override {
    return VELDialogActionButtonClass::shared();
  }

  float minimumContentHeight() const { return minimumContentHeight_; }
  void setMinimumContentHeight(float height) { minimumContentHeight_ = height; }
  float minimumWidth() const { return minimumWidth_; }
  void setMinimumWidth(float width) { minimumWidth_ = width; }

  void layoutSubviews() override;
  platform::Size sizeThatFits(platform::Size size) const override;

 private:
  bool isMultiLine() const;

  float minimumContentHeight_ = 0;
  float minimumWidth_ = 0;
};
