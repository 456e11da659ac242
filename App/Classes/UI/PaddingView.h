#pragma once

#include <memory>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/View.h"

// Keeps one view inside fixed insets. Made with View::make<PaddingView>({}, view, padding); the
// frame is the view's frame grown by the insets.
class PaddingView : public platform::View {
 public:
  PaddingView(std::shared_ptr<platform::View> view, platform::EdgeInsets padding);

  const std::shared_ptr<platform::View>& view() const { return view_; }
  const platform::EdgeInsets& padding() const { return padding_; }

  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;
  // The view's answer for the size as offered, grown by the insets.
  platform::Size sizeThatFits(platform::Size size) const override;

 private:
  std::shared_ptr<platform::View> view_;
  platform::EdgeInsets padding_;
};
