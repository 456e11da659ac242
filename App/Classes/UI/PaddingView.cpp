/*
 * Wraps a view in insets: setUp() derives the outer frame from the view's frame, and
 * layoutSubviews() does the reverse whenever the outer bounds change. Without a view it acts as a
 * plain view whose fitting size is the insets alone.
 */
#include "App/Classes/UI/PaddingView.h"

PaddingView::PaddingView(std::shared_ptr<platform::View> view, platform::EdgeInsets padding)
    : view_(std::move(view)), padding_(padding) {}

void PaddingView::setUp(const platform::Rect& frame) {
  if (!view_) {
    View::setUp(frame);
    return;
  }
  const platform::Rect inner = view_->frame();
  // The frame passed in is ignored here. A view at (10, 10) sized 100 x 40 with insets of 5 gives
  // (5, 5) sized 110 x 50, so the view keeps its place on screen.
  View::setUp({inner.origin.x - padding_.left, inner.origin.y - padding_.top,
               inner.size.width + padding_.left + padding_.right,
               inner.size.height + padding_.top + padding_.bottom});
  addSubview(view_);
}

void PaddingView::layoutSubviews() {
  if (!view_) return;
  const platform::Rect bounds = this->bounds();
  view_->setFrame({bounds.origin.x + padding_.left, bounds.origin.y + padding_.top,
                   bounds.size.width - padding_.left - padding_.right,
                   bounds.size.height - padding_.top - padding_.bottom});
}

platform::Size PaddingView::sizeThatFits(platform::Size size) const {
  const platform::Size inner = view_ ? view_->sizeThatFits(size) : platform::Size{};
  return {inner.width + padding_.left + padding_.right,
          inner.height + padding_.top + padding_.bottom};
}
