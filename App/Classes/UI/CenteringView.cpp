/*
 * Takes its size from the view it holds, and puts that view's centre at its own centre on each
 * layout.
 */
#include "App/Classes/UI/CenteringView.h"

#include "platform/core/Assert.h"

CenteringView::CenteringView(std::shared_ptr<platform::View> view) : view_(std::move(view)) {
  PLATFORM_ASSERT(view_ != nullptr, "A centering view needs a view");
}

void CenteringView::setUp(const platform::Rect& /*frame*/) {
  // Fitted first, since this view's bounds are copied from the result.
  view_->sizeToFit();
  View::setUp(view_->bounds());
  addSubview(view_);
}

void CenteringView::layoutSubviews() {
  const platform::Rect bounds = this->bounds();
  view_->setCenter({bounds.size.width * 0.5f, bounds.size.height * 0.5f});
}
