/*
 * Shows views stacked by level inside one container and keeps the overlay list, the level table
 * and the container's subviews in step. Activation takes the view out of its old parent, finds its
 * slot, records the level and inserts the view in the container and the list at the same index.
 * Removal runs through the container, which calls back to noteOverlayRemoved to drop the list
 * entry and the level. Status bar notifications turn the container unless the screen has a fixed
 * coordinate space.
 */
#include "ui-toolkit/common/VELOverlayWindow.h"

#include <algorithm>
#include <numbers>

#include "platform/core/NotificationCenter.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/ui/Application.h"

using namespace platform;

namespace {

constexpr std::uint32_t kFlexibleSize = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;

// A key that finds the view's entry even when the view is reached by reference.
std::weak_ptr<View> keyOf(const View& view) {
  // The map orders keys by owner, so a key made from a reference matches one stored from a shared
  // pointer. The view must already be held by a shared_ptr.
  return std::const_pointer_cast<View>(view.shared_from_this());
}

}  // namespace

const VELOverlayWindowClass& VELOverlayWindowClass::shared() {
  static const VELOverlayWindowClass instance;
  return instance;
}

std::shared_ptr<VELOverlayWindow> VELOverlayWindow::make(std::shared_ptr<Screen> screen) {
  // The bounds are read in a statement of their own because the next one moves the screen away,
  // and the order in which arguments are evaluated is not fixed.
  const Rect frame = screen->bounds();
  return make(frame, std::move(screen));
}

std::shared_ptr<VELOverlayWindow> VELOverlayWindow::make(const Rect& frame,
                                                         std::shared_ptr<Screen> screen) {
  auto window = View::make<VELOverlayWindow>(frame, screen);
  window->layer().setContentsScale(screen->scale());
  // Activating an overlay unhides only the container, so the window itself has to be shown by its
  // user.
  window->setHidden(true);
  screen->addWindow(window);
  return window;
}

void VELOverlayWindow::didSetUp() {
  Window::didSetUp();
  setBackgroundColor(Color::clear());
  overlayView_ = View::make<VELOverlayWindowContainerView>(bounds());
  overlayView_->setAutoresizingMask(kFlexibleSize);
  overlayView_->setBackgroundColor(Color::clear());
  addSubview(overlayView_);
  // The block holds the window weakly; a strong capture would let the registered observer keep the
  // window alive.
  rotationObserver_ = NotificationCenter::defaultCenter().addObserver(
      kApplicationWillChangeStatusBarOrientationNotification,
      [weak = std::weak_ptr(std::static_pointer_cast<VELOverlayWindow>(shared_from_this()))](
          const Notification& notification) {
        if (const auto self = weak.lock()) self->handleRotationNotification(notification);
      });
  // The observer reports only later changes, so the orientation already in force is applied once
  // here.
  updateOverlayViewForOrientation(Application::shared()->statusBarOrientation());
  updateOverlayHiddenState();
}

void VELOverlayWindow::activateOverlay(const std::shared_ptr<View>& view, float level) {
  if (!view) return;
  // Leaving the old parent comes first: for a view already active here, the container's callback
  // clears its old list entry and level, so the search below sees only the other overlays.
  view->removeFromSuperview();
  // The first strictly higher level marks the slot, which keeps equal levels in order of arrival:
  // with levels 1, 2, 2, 5 a new 2 goes to index 3.
  const auto above = std::find_if(overlays_.begin(), overlays_.end(), [&](const auto& overlay) {
    return windowLevelForOverlay(*overlay) > level;
  });
  const auto index = static_cast<std::size_t>(above - overlays_.begin());
  view->setBounds(overlayView_->bounds());
  view->setCenter({view->bounds().midX(), view->bounds().midY()});
  view->setAutoresizingMask(kFlexibleSize);
  setLevelForOverlay(level, view);
  overlayView_->insertSubview(view, index);
  overlays_.insert(overlays_.begin() + static_cast<std::ptrdiff_t>(index), view);
  updateOverlayHiddenState();
}

void VELOverlayWindow::deactivateOverlay(const std::shared_ptr<View>& view) {
  if (view && std::find(overlays_.begin(), overlays_.end(), view) != overlays_.end()) {
    // The list and level are not touched here, because the container's willRemoveSubview reports
    // back and noteOverlayRemoved clears both.
    view->removeFromSuperview();
  }
}

float VELOverlayWindow::windowLevelForOverlay(const View& view) const {
  const auto it = levels_.find(keyOf(view));
  return it == levels_.end() ? 0 : it->second;
}

void VELOverlayWindow::setLevelForOverlay(float level, const std::shared_ptr<View>& view) {
  // Only the table changes; an active overlay keeps its place in the stack until it is activated
  // again.
  if (view) levels_[view] = level;
}

void VELOverlayWindow::removeLevelForOverlay(const View& view) {
  levels_.erase(keyOf(view));
}

void VELOverlayWindow::noteOverlayRemoved(const std::shared_ptr<View>& view) {
  const auto it = std::find(overlays_.begin(), overlays_.end(), view);
  if (!view || it == overlays_.end()) return;
  removeLevelForOverlay(*view);
  overlays_.erase(it);
  updateOverlayHiddenState();
}

void VELOverlayWindow::updateOverlayHiddenState() {
  overlayView_->setHidden(overlays_.empty());
  updateAccessibilityIsModal();
}

void VELOverlayWindow::updateAccessibilityIsModal() {
  // One modal overlay anywhere in the stack makes the container modal, and an empty stack gives
  // false. The flags are read at this moment, so a later change to an overlay's flag needs another
  // call.
  overlayView_->setAccessibilityViewIsModal(
      std::any_of(overlays_.begin(), overlays_.end(),
                  [](const auto& overlay) { return overlay->accessibilityViewIsModal(); }));
}

void VELOverlayWindow::updateOverlayViewForOrientation(InterfaceOrientation orientation) {
  if (screen()->profile().features.fixedCoordinateSpace) return;
  const Rect windowBounds = bounds();
  // A quarter turn swaps the sides, so a 320 by 480 window gets a 480 by 320 container, whose
  // turned outline is 320 by 480 again.
  const Rect turnedBounds{0, 0, windowBounds.size.height, windowBounds.size.width};
  AffineTransform transform;
  Rect containerBounds = windowBounds;
  switch (orientation) {
    case InterfaceOrientation::PortraitUpsideDown:
      transform = AffineTransform::rotation(std::numbers::pi_v<float>);
      break;
    case InterfaceOrientation::LandscapeLeft:
      transform = AffineTransform::rotation(std::numbers::pi_v<float> / 2);
      containerBounds = turnedBounds;
      break;
    case InterfaceOrientation::LandscapeRight:
      transform = AffineTransform::rotation(-std::numbers::pi_v<float> / 2);
      containerBounds = turnedBounds;
      break;
    default:
      break;
  }
  overlayView_->setBounds(containerBounds);
  overlayView_->setTransform(transform);
  overlayView_->layoutIfNeeded();
}

void VELOverlayWindow::handleRotationNotification(const Notification& notification) {
  if (const auto* orientation = notification.userInfoValue<InterfaceOrientation>(
          kApplicationStatusBarOrientationUserInfoKey)) {
    updateOverlayViewForOrientation(*orientation);
  }
}

void VELOverlayWindow::layoutSubviews() {
  Window::layoutSubviews();
  overlayView_->setFrame(bounds());
}

void VELOverlayWindow::didAddSubview(const std::shared_ptr<View>& subview) {
  Window::didAddSubview(subview);
  // The container is null until didSetUp creates it, so subviews added before then need no
  // reordering.
  if (overlayView_) bringSubviewToFront(*overlayView_);
}
