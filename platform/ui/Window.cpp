#include "platform/ui/Window.h"

#include <cmath>
#include <numbers>

#include "internal/GestureArena.h"
#include "platform/core/Assert.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

float interfaceAngle(InterfaceOrientation orientation) {
  switch (orientation) {
    case InterfaceOrientation::PortraitUpsideDown:
      return std::numbers::pi_v<float>;
    case InterfaceOrientation::LandscapeLeft:
      return std::numbers::pi_v<float> / 2;
    case InterfaceOrientation::LandscapeRight:
      return -std::numbers::pi_v<float> / 2;
    default:
      return 0;
  }
}

// Where the screen keeps its portrait coordinates the interface turns inside the window.
bool contentTurns(const Screen& screen) {
  return !screen.profile().features.fixedCoordinateSpace;
}

}  // namespace

const WindowClass& WindowClass::shared() {
  static const WindowClass metadata;
  return metadata;
}

void Window::setWindowLevel(float level) {
  if (level == windowLevel_) return;
  windowLevel_ = level;
  // Drawn again where it is, now in its new order among the windows.
  layer().setNeedsDisplay();
}

std::shared_ptr<Window> Window::make(std::shared_ptr<Screen> screen) {
  const Rect frame = screen->bounds();
  auto window = View::make<Window>(frame, std::move(screen));
  window->screen_->addWindow(window);
  return window;
}

void Window::didSetUp() {
  View::didSetUp();
  layer().setContentsScale(screen_->scale());
  setHidden(true);
}

void Window::makeKeyAndVisible() {
  for (const auto& other : screen_->windows()) other->key_ = false;
  key_ = true;
  setHidden(false);
  screen_->addWindow(std::static_pointer_cast<Window>(shared_from_this()));
  Application::shared()->updateStatusBarAppearance();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == rootViewController_) return;
  const auto old = std::exchange(rootViewController_, std::move(controller));
  // What the old root presents goes with it: left in the window it would cover the new root.
  if (old) old->dropPresentedAbove();
  if (old && old->isViewLoaded() && old->view()->superview().get() == this) {
    old->view()->removeFromSuperview();
  }
  // A tree that was covered never left the window: what its controllers keep alongside goes.
  if (old) old->forEachInTree([](ViewController& each) { each.takeAwayWhatItShowsOnceGone(); });
  if (rootViewController_) {
    const auto view = rootViewController_->view();
    View::performWithoutAnimation([&] {
      orientToInterface(*view);
      view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    });
    insertSubview(view, 0);
  }
  Application::shared()->updateStatusBarAppearance();
}

Size Window::interfaceSize() const {
  const Size size = bounds().size;
  if (contentTurns(*screen_) && isLandscape(screen_->orientation()))
    return {size.height, size.width};
  return size;
}

void Window::orientToInterface(View& view, std::optional<Size> size) const {
  const Rect b = bounds();
  const Size own = size.value_or(interfaceSize());
  const float angle = contentTurns(*screen_) ? interfaceAngle(screen_->orientation()) : 0;
  view.setTransform(AffineTransform::rotation(angle));
  view.setBounds({{0, 0}, own});
  view.setCenter({b.midX(), b.midY()});
}

void Window::orientContentToInterface() {
  if (!rootViewController_) return;
  const auto chain = rootViewController_->presentationChain();
  for (const auto& controller : chain) {
    const auto view = controller->viewIfLoaded();
    if (!view) continue;
    // A view taken off the window while what its controller presents covers it turns all the
    // same: its controller hears of the turn and comes back as though turned in view.
    const bool covered = !view->superview() && controller->presented_ != nullptr;
    if (view->superview().get() != this && !covered) continue;
    orientToInterface(*view, controller == rootViewController_
                                 ? std::nullopt
                                 : controller->presentedSize(interfaceSize()));
    // The window's layout pass does not reach it.
    if (covered) view->layoutIfNeeded();
  }
}

Point Window::interfaceDownwards(float distance) const {
  const float angle = contentTurns(*screen_) ? interfaceAngle(screen_->orientation()) : 0;
  return {-distance * std::sin(angle), distance * std::cos(angle)};
}

std::shared_ptr<Window> Window::keyWindow() {
  for (const auto& window : Screen::main()->windows()) {
    if (window->isKeyWindow()) return window;
  }
  return nullptr;
}

std::shared_ptr<View> Window::firstResponder() const {
  auto view = firstResponder_.lock();
  if (view && view->window().get() != this) return nullptr;
  return view;
}

bool Window::admitsTouchOn(const View& view) const {
  if (!viewTakesInput(view)) return false;
  for (const auto& [id, touch] : touches_) {
    const auto other = touch->view();
    if (other && other->isExclusiveTouch()) return false;
  }
  return !(view.isExclusiveTouch() && !touches_.empty());
}

void Window::beginTouch(std::int32_t identifier, Point location) {
  const auto view = hitTest(location);
  if (!view || !admitsTouchOn(*view)) return;
  auto touch =
      std::make_shared<Touch>(identifier, std::static_pointer_cast<Window>(shared_from_this()),
                              view, location, RunLoop::now());
  if (!arena_) arena_ = std::make_shared<GestureArena>();
  arena_->touchWillBegin(*touch);
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
  for (auto v = view; v; v = v->superview()) {
    for (const auto& recognizer : v->gestureRecognizers()) {
      // One waiting to recognize an earlier touch takes no new one.
      if (!recognizer->isEnabled() || recognizer->isWaitingToRecognize()) continue;
      const auto delegate = recognizer->delegate();
      if (delegate &&
          !delegate->gestureRecognizerShouldReceiveTouch(*recognizer, *touch).value_or(true)) {
        continue;
      }
      arena_->add(recognizer);
      recognizers.push_back(recognizer);
    }
  }
  touch->setGestureRecognizers(std::move(recognizers));
  touches_[identifier] = touch;
  deliver(touch, TouchPhase::Began);
}

void Window::sendTouch(std::int32_t identifier, TouchPhase phase, Point location) {
  if (phase == TouchPhase::Began) {
    PLATFORM_ASSERT(!touches_.contains(identifier), "touch began twice");
    beginTouch(identifier, location);
    return;
  }
  const auto found = touches_.find(identifier);
  if (found == touches_.end()) return;  // a touch that was never admitted
  const auto touch = found->second;
  // A press lifted from a screen that has since left the window or stopped taking input is
  // cancelled: it acts on nothing there.
  if (const auto view = touch->view(); phase == TouchPhase::Ended && view &&
                                       (view->window().get() != this || !viewTakesInput(*view)))
    phase = TouchPhase::Cancelled;
  touch->update(phase, location, RunLoop::now());
  deliver(touch, phase);
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    touches_.erase(identifier);
    if (touches_.empty()) arena_->touchesDidEnd();
  }
}

void Window::deliver(const std::shared_ptr<Touch>& touch, TouchPhase phase) {
  TouchSet all;
  for (const auto& [id, each] : touches_) all.push_back(each);
  const Event event(touch->timestamp(), all);
  const TouchSet touches{touch};
  for (const auto& recognizer : touch->gestureRecognizers()) {
    const auto state = recognizer->state();
    if (!recognizer->isEnabled() || state == GestureRecognizerState::Failed ||
        state == GestureRecognizerState::Cancelled || state == GestureRecognizerState::Ended) {
      continue;
    }
    switch (phase) {
      case TouchPhase::Began:
        recognizer->touchesBegan(touches, event);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        recognizer->touchesMoved(touches, event);
        break;
      case TouchPhase::Ended:
        recognizer->touchesEnded(touches, event);
        break;
      case TouchPhase::Cancelled:
        recognizer->touchesCancelled(touches, event);
        break;
    }
  }
  // The view's share may wait for the recognizers that delay it.
  arena_->deliverToView(touch, phase, all);
}

std::shared_ptr<Window> Window::windowForSubtree() const {
  return std::const_pointer_cast<Window>(
      std::static_pointer_cast<const Window>(shared_from_this()));
}

}  // namespace platform
