/*
 * Translates between the app's screens and the platform's view controllers in both directions,
 * adding a wrapper only where the controller is not a screen already.
 */
#include "App/Classes/Main/AppScreen.h"

#include <utility>

AppScreen::AppScreen(std::shared_ptr<platform::ViewController> controller)
    : controller_(std::move(controller)) {}

std::shared_ptr<AppScreen> AppScreen::wrap(std::shared_ptr<platform::ViewController> controller) {
  return std::make_shared<AppScreen>(std::move(controller));
}

std::shared_ptr<platform::ViewController> AppScreen::controllerOf(
    const std::shared_ptr<AppViewController>& screen) {
  // A null screen, or one that is neither a wrapper nor a view controller, fails both casts and
  // gives null.
  if (const auto wrapper = std::dynamic_pointer_cast<AppScreen>(screen))
    return wrapper->controller();
  return std::dynamic_pointer_cast<platform::ViewController>(screen);
}

std::shared_ptr<AppViewController> AppScreen::presentedViewController() const {
  auto presented = controller_->presentedViewController();
  if (!presented) return nullptr;
  if (auto screen = std::dynamic_pointer_cast<AppViewController>(presented)) return screen;
  // This wrapper is new on each call, so compare controllers, not screens.
  return wrap(std::move(presented));
}
