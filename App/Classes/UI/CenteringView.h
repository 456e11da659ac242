#pragma once

#include <memory>

#include "platform/ui/View.h"

// Keeps one view, at its fitted size, at its centre (not rounded, so it may sit on half
// points). Made with View::make<CenteringView>({}, view); the frame is the view's bounds.
class CenteringView : public platform::View {
 public:
  explicit CenteringView(std::shared_ptr<platform::View> view);

  const std::shared_ptr<platform::View>& view() const { return view_; }
  void setUp(const platform::Rect& frame) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<platform::View> view_;
};
