/*
 * Ties the overlay container to its window: departing subviews are reported so the window can
 * forget them, and a touch that hits only the container counts as no hit.
 */
#include "ui-toolkit/common/VELOverlayWindowContainerView.h"

#include "platform/ui/Window.h"
#include "ui-toolkit/common/VELOverlayWindow.h"

using namespace platform;

const VELOverlayWindowContainerViewClass& VELOverlayWindowContainerViewClass::shared() {
  static const VELOverlayWindowContainerViewClass instance;
  return instance;
}

void VELOverlayWindowContainerView::willRemoveSubview(const std::shared_ptr<View>& subview) {
  View::willRemoveSubview(subview);
  // The cast gives null when the container is in no window or in one of another kind, and nothing
  // is reported then.
  if (const auto owner = std::dynamic_pointer_cast<VELOverlayWindow>(window())) {
    owner->noteOverlayRemoved(subview);
  }
}

std::shared_ptr<View> VELOverlayWindowContainerView::hitTest(Point point) {
  auto hit = View::hitTest(point);
  return hit.get() == this ? nullptr : hit;
}
