/*
 * Manages two child controllers side by side and decides whether the first is shown. Setting panes
 * before the view loads only links the controllers; loadView then places their views. Later
 * changes go through placePanes, which adds or removes views, and viewWillLayoutSubviews, which
 * sets frames. Both ask hidesFirstPane, so the delegate may be asked several times in one layout
 * and should answer consistently.
 */
#include "platform/ui/SplitViewController.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

bool contains(const std::vector<std::shared_ptr<ViewController>>& list,
              const std::shared_ptr<ViewController>& controller) {
  return std::find(list.begin(), list.end(), controller) != list.end();
}

}  // namespace

void SplitViewController::setViewControllers(std::vector<std::shared_ptr<ViewController>> panes) {
  PLATFORM_ASSERT(panes.size() == 2 && panes[0] && panes[1] && panes[0] != panes[1],
                  "a split view shows two different panes");
  // The new panes are stored first, so callbacks that ask this controller for its panes during the
  // exchange see the new ones.
  const auto old = std::exchange(panes_, std::move(panes));
  for (const auto& pane : old) {
    // A pane present before and after is skipped here and below: it gets no parent callbacks and
    // its view stays in place.
    if (contains(panes_, pane)) continue;
    pane->willMoveToParentViewController(nullptr);
    // The check avoids loading a view only to remove it.
    if (pane->isViewLoaded()) pane->view()->removeFromSuperview();
    pane->removeFromParentViewController();
  }
  for (const auto& pane : panes_)
    if (!contains(old, pane)) addChildViewController(pane);
  if (isViewLoaded()) {
    placePanes();
    view()->setNeedsLayout();
  }
  // The new panes are told they have moved only after their views are in place. shared_from_this
  // requires the split controller to be owned by a shared_ptr.
  const auto self = shared_from_this();
  for (const auto& pane : panes_)
    if (!contains(old, pane)) pane->didMoveToParentViewController(self);
}

void SplitViewController::setDelegate(std::weak_ptr<SplitViewControllerDelegate> delegate) {
  delegate_ = std::move(delegate);
  if (isViewLoaded()) view()->setNeedsLayout();
}

bool SplitViewController::hidesFirstPane() {
  const InterfaceOrientation orientation = interfaceOrientation();
  // The delegate's answer wins; with no delegate, no panes or an empty answer, the first pane is
  // hidden unless the orientation is landscape.
  if (const auto delegate = delegate_.lock(); delegate && !panes_.empty()) {
    if (const auto answer =
            delegate->splitViewControllerShouldHideViewController(*this, *panes_[0], orientation)) {
      return *answer;
    }
  }
  return !isLandscape(orientation);
}

bool SplitViewController::isChildCovered(const ViewController& child) const {
  return std::ranges::any_of(panes_, [&](const auto& pane) { return pane.get() == &child; });
}

void SplitViewController::loadView() {
  auto view = View::make(Screen::main()->bounds());
  view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  view->setBackgroundColor(Color::black());
  setView(std::move(view));
  // Comes after setView because placePanes reads view().
  placePanes();
}

// Puts the panes' views in the view, in order, leaving out a hidden first pane.
void SplitViewController::placePanes() {
  // The view can load before panes are set; there is nothing to place then.
  if (panes_.size() != 2) return;
  const auto container = view();
  const auto first = panes_[0]->view();
  const auto second = panes_[1]->view();
  if (hidesFirstPane()) {
    if (first->superview() == container) first->removeFromSuperview();
  } else if (first->superview() != container) {
    // Index 0 puts the list beneath the detail even when the detail was added earlier.
    container->insertSubview(first, 0);
  }
  if (second->superview() != container) container->addSubview(second);
  // A screen sliding within a pane (a push) stays inside it, never over the other pane.
  first->setClipsToBounds(true);
  second->setClipsToBounds(true);
}

void SplitViewController::viewWillLayoutSubviews() {
  if (panes_.size() != 2) return;
  // Runs on each layout because the orientation or the delegate's answer may have changed since
  // the last one.
  placePanes();
  const Rect bounds = view()->bounds();
  // With the list shown the detail starts at 320 + 1 = 321 and in a width of 1024 gets 703. The
  // 1-point gap shows the container's black background as the divider.
  const float detailX = hidesFirstPane() ? 0 : kFirstPaneWidth + kDividerWidth;
  panes_[0]->view()->setFrame({0, 0, kFirstPaneWidth, bounds.height()});
  panes_[1]->view()->setFrame({detailX, 0, bounds.width() - detailX, bounds.height()});
}

void SplitViewController::willAnimateRotationToInterfaceOrientation(
    InterfaceOrientation orientation, double duration) {
  if (isViewLoaded()) {
    // Laid out at once rather than at the next pass, so that the new frames are set during this
    // callback.
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
  }
  ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
}

}  // namespace platform
