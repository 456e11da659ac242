#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/Button.h"

// The button a header makes for a plain bar button item: its background is drawn inside the
// bounds shrunk by the background insets.
class VELUINavigationHeaderButton : public platform::Button {
 public:
  VELUINavigationHeaderButton() : platform::Button(platform::ButtonType::Custom) {}

  platform::EdgeInsets backgroundEdgeInsets() const { return backgroundEdgeInsets_; }
  void setBackgroundEdgeInsets(const platform::EdgeInsets& insets);
  platform::Rect backgroundRectForBounds(const platform::Rect& bounds) const override;

 private:
  platform::EdgeInsets backgroundEdgeInsets_;
};
