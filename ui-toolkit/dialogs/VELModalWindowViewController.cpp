/*
 * Keeps modal views in a stack whose last element is the one in front: presenting sends the
 * current top back with dismissDialog, and a removal calls revealDialog on whichever view is then
 * on top. A single dimming view beneath them fades in and out as they come and go. Layout and
 * rotation are passed to the whole stack, key presses to its top alone. Orientation and status-bar
 * questions are handed to controllers of the key window, with checks that keep a question from
 * circling back here endlessly.
 */
#include "ui-toolkit/dialogs/VELModalWindowViewController.h"

#include <algorithm>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui-toolkit/dialogs/VELModalView.h"

using namespace platform;

namespace {

constexpr float kDimmedAlpha = 0.5f;
constexpr float kDimmingOverhang = 40;

// Sets the flag for the duration of a forwarded question.
class Forwarding {
 public:
  // Sets and clears without remembering the earlier value, so two guards must not nest on one
  // flag. The callers ensure this by asking forwardingTarget first, which returns null while the
  // flag is set.
  explicit Forwarding(bool& flag) : flag_(flag) { flag_ = true; }
  ~Forwarding() { flag_ = false; }
  Forwarding(const Forwarding&) = delete;
  Forwarding& operator=(const Forwarding&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// The dimming view starts at alpha 0, which dismissModal takes to mean that there is nothing to
// fade out.
VELModalWindowViewController::VELModalWindowViewController() : dimmingView_(View::make<View>()) {
  dimmingView_->setBackgroundColor(Color::black());
  dimmingView_->setAlpha(0);
  dimmingView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

std::shared_ptr<VELModalView> VELModalWindowViewController::topModal() const {
  return modalStack_.empty() ? nullptr : modalStack_.back();
}

bool VELModalWindowViewController::pressKey(Key key) {
  const auto top = topModal();
  return top && top->pressKey(key);
}

// The negative inset grows the rectangle: bounds of 320 by 480 at the origin give an origin of
// (-40, -40) and a size of 400 by 560.
Rect VELModalWindowViewController::dimmingBackgroundViewFrame() {
  return view()->bounds().insetBy(-kDimmingOverhang, -kDimmingOverhang);
}

void VELModalWindowViewController::loadView() {
  const auto root = View::make<View>(Screen::main()->bounds());
  root->setAutoresizesSubviews(true);
  root->setBackgroundColor(Color::clear());
  root->setOpaque(false);
  // Index 0 keeps the dimming view beneath the modal views, which presentModal adds later.
  root->insertSubview(dimmingView_, 0);
  setView(root);
}

void VELModalWindowViewController::presentModal(const std::shared_ptr<VELModalView>& modalView) {
  // Posted before the push, so observers still find the old stack.
  NotificationCenter::defaultCenter().post(kVELModalWindowControllerWillAddModalNotification,
                                           modalView.get());
  // The covered view stays in the stack, and dismissModal calls its revealDialog once it is on top
  // again.
  if (const auto top = topModal()) top->dismissDialog(false);
  modalStack_.push_back(modalView);
  const auto root = view();
  root->addSubview(modalView);
  updateStatusBar();
  modalView->setFrame(root->bounds());
  modalView->sizeToFitWithDialog();
  if (modalView->shouldDimBackground()) {
    dimmingView_->setFrame(dimmingBackgroundViewFrame());
    View::animate(modalView->showAnimationDuration(),
                  [this] { dimmingView_->setAlpha(kDimmedAlpha); });
  } else {
    // Also clears, without animation, any dimming brought in by a modal view further down.
    dimmingView_->setAlpha(0);
  }
}

void VELModalWindowViewController::dismissModal(const std::shared_ptr<VELModalView>& modalView,
                                                std::function<void(bool finished)> completion) {
  // Erased before the notification goes out, so topModal and the observers already see the stack
  // as it will be.
  std::erase(modalStack_, modalView);
  const auto next = topModal();
  Notification::UserInfo userInfo;
  // The key is absent when the last modal view leaves.
  if (next) userInfo[kVELModalWindowControllerWillRemoveNextModalKey] = next;
  NotificationCenter::defaultCenter().post(kVELModalWindowControllerWillRemoveModalNotification,
                                           modalView.get(), std::move(userInfo));
  if (next) {
    modalView->removeFromSuperview();
    next->revealDialog();
    return;
  }
  // The capture keeps the modal view alive while it hides, since the stack no longer holds it. The
  // completion runs before the view leaves its superview.
  const auto finish = [modalView, completion = std::move(completion)](bool finished) {
    if (completion) completion(finished);
    modalView->removeFromSuperview();
  };
  if (dimmingView_->alpha() > 0) {
    View::animate(
        modalView->hideAnimationDuration(), [this] { dimmingView_->setAlpha(0); }, finish);
  } else {
    // With no dimming to fade, the same time is waited out, so the modal view's own hide animation
    // has its duration before the view is removed.
    RunLoop::main().postAfterDetached(modalView->hideAnimationDuration(),
                                      [finish] { finish(true); });
  }
}

void VELModalWindowViewController::viewWillLayoutSubviews() {
  ViewController::viewWillLayoutSubviews();
  // Loops over a copy: a call that presents or dismisses changes modalStack_ and would invalidate
  // its iterators. The copy also keeps the views alive until the loop ends.
  for (const auto& modalView : std::vector(modalStack_)) {
    modalView->sizeToFitWithDialog();
    modalView->reposition();
  }
}

void VELModalWindowViewController::willRotateToInterfaceOrientation(
    InterfaceOrientation orientation, double duration) {
  ViewController::willRotateToInterfaceOrientation(orientation, duration);
  // The copy matters here because a popover sheet set to dismiss on rotation does so from within
  // this call.
  for (const auto& modalView : std::vector(modalStack_)) {
    modalView->willRotateToInterfaceOrientation(orientation, duration);
  }
}

void VELModalWindowViewController::didRotateFromInterfaceOrientation(
    InterfaceOrientation fromOrientation) {
  ViewController::didRotateFromInterfaceOrientation(fromOrientation);
  dimmingView_->setFrame(dimmingBackgroundViewFrame());
  for (const auto& modalView : std::vector(modalStack_)) {
    modalView->didRotateFromInterfaceOrientation(fromOrientation);
  }
}

void VELModalWindowViewController::updateStatusBar() {
  setNeedsStatusBarAppearanceUpdate();
}

std::shared_ptr<ViewController> VELModalWindowViewController::keyWindowRootViewController() {
  const auto application = Application::shared();
  const auto window = application ? application->keyWindow() : nullptr;
  return window ? window->rootViewController() : nullptr;
}

// Looks one presentation deep: if the root presents A and A presents B, the result is A.
std::shared_ptr<ViewController> VELModalWindowViewController::keyWindowTopViewController() {
  const auto root = keyWindowRootViewController();
  if (!root) return nullptr;
  const auto presented = root->presentedViewController();
  return presented ? presented : root;
}

// Follows the whole presentation chain and keeps the last full-screen controller: a root
// presenting full-screen A, which presents B in another style, gives A. Without a full-screen one
// it falls back to the root, which is null when there is no key window.
std::shared_ptr<ViewController> VELModalWindowViewController::keyWindowFullscreenViewController() {
  const auto root = keyWindowRootViewController();
  std::shared_ptr<ViewController> fullscreen;
  for (auto controller = root; controller; controller = controller->presentedViewController()) {
    if (controller->modalPresentationStyle() == ModalPresentationStyle::FullScreen) {
      fullscreen = controller;
    }
  }
  return fullscreen ? fullscreen : root;
}

// On null the caller answers with the base class's implementation.
std::shared_ptr<ViewController> VELModalWindowViewController::forwardingTarget(
    bool forwarding) const {
  if (forwarding) return nullptr;
  const auto top = keyWindowTopViewController();
  return top.get() == this ? nullptr : top;
}

bool VELModalWindowViewController::shouldAutorotate() const {
  if (const auto top = forwardingTarget(forwardingAutorotate_)) {
    // The guard lives until the return value is computed. If the other controller asks this one
    // the same question meanwhile, the set flag leads to the base answer instead of endless
    // recursion. Each question has its own flag, so a different one can still be forwarded.
    const Forwarding guard(forwardingAutorotate_);
    return top->shouldAutorotate();
  }
  return ViewController::shouldAutorotate();
}

std::uint32_t VELModalWindowViewController::supportedInterfaceOrientations() const {
  if (const auto top = forwardingTarget(forwardingOrientations_)) {
    const Forwarding guard(forwardingOrientations_);
    return top->supportedInterfaceOrientations();
  }
  return ViewController::supportedInterfaceOrientations();
}

InterfaceOrientation VELModalWindowViewController::preferredInterfaceOrientationForPresentation()
    const {
  if (const auto top = forwardingTarget(forwardingPreferredOrientation_)) {
    const Forwarding guard(forwardingPreferredOrientation_);
    return top->preferredInterfaceOrientationForPresentation();
  }
  return ViewController::preferredInterfaceOrientationForPresentation();
}

// Descends through the children that controllers name for this question until one names none, and
// that one answers. Null comes back without a key window or when the descent ends at this
// controller, which would otherwise ask itself; the callers then use a visible bar and the default
// style.
std::shared_ptr<ViewController> VELModalWindowViewController::statusBarController(
    bool forHidden) const {
  auto controller = keyWindowFullscreenViewController();
  while (controller) {
    const auto child = forHidden ? controller->childViewControllerForStatusBarHidden()
                                 : controller->childViewControllerForStatusBarStyle();
    if (!child) break;
    controller = child;
  }
  return controller.get() == this ? nullptr : controller;
}

bool VELModalWindowViewController::prefersStatusBarHidden() const {
  const auto controller = statusBarController(true);
  return controller ? controller->prefersStatusBarHidden() : false;
}

StatusBarStyle VELModalWindowViewController::preferredStatusBarStyle() const {
  const auto controller = statusBarController(false);
  return controller ? controller->preferredStatusBarStyle() : StatusBarStyle::Default;
}
