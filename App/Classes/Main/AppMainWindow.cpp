/*
 * Puts screens into one platform window, unwrapping each to its view controller while keeping the
 * app-level object, so that callers get back the very screen they set.
 */
#include "App/Classes/Main/AppMainWindow.h"

#include <utility>

#include "App/Classes/Main/AppScreen.h"
#include "platform/ui/View.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"

namespace {
// In seconds. AppMainWindowTest runs 0.6 to outlast the fade, so a longer one needs a longer wait
// there.
constexpr double kRootTransitionDuration = 0.5;
}  // namespace

AppMainWindow::AppMainWindow(std::shared_ptr<platform::Screen> screen)
    : window_(platform::Window::make(std::move(screen))) {}

void AppMainWindow::setRootViewController(std::shared_ptr<AppViewController> controller,
                                          bool animated) {
  // The argument is moved from here, so the unwrapping below has to read root_.
  root_ = std::move(controller);
  auto viewController = AppScreen::controllerOf(root_);
  if (!animated) {
    window_->setRootViewController(std::move(viewController));
    return;
  }
  // The block captures viewController by reference, so it has to run before this method returns.
  platform::View::transition(window_, kRootTransitionDuration,
                             platform::ViewAnimationOptionTransitionCrossDissolve,
                             [this, &viewController] {
                               platform::View::performWithoutAnimation([&] {
                                 window_->setRootViewController(std::move(viewController));
                               });
                             });
}

void AppMainWindow::makeKeyAndVisible() {
  window_->makeKeyAndVisible();
}

void AppMainWindow::cancelAlerts() {
  VELModalWindowController::sharedController().cancelModalViews();
}
