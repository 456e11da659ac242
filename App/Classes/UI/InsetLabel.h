#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/Label.h"

// A label that draws its text inside insets; it measures as a plain label does.
class InsetLabel : public platform::Label {
 public:
  const platform::EdgeInsets& edgeInsets() const { return edgeInsets_; }
  // Takes effect at the next drawing.
  void setEdgeInsets(const platform::EdgeInsets& insets) { edgeInsets_ = insets; }

  void drawTextInRect(const platform::Rect& rect) override;

 private:
  platform::EdgeInsets edgeInsets_;
};
