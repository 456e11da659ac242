#pragma once

#include <memory>

#include "App/Classes/App/AppScreens.h"
#include "platform/ui/ViewController.h"

// A screen as the app delegate sees it, around the view controller that shows it.
class AppScreen : public AppViewController {
 public:
  explicit AppScreen(std::shared_ptr<platform::ViewController> controller);

  static std::shared_ptr<AppScreen> wrap(std::shared_ptr<platform::ViewController> controller);
  // The view controller behind a screen: the wrapped one, or the screen itself where it is a
  // view controller too (the side panel, the lost-hotspot screen).
  static std::shared_ptr<platform::ViewController> controllerOf(
      const std::shared_ptr<AppViewController>& screen);

  const std::shared_ptr<platform::ViewController>& controller() const { return controller_; }
  std::shared_ptr<AppViewController> presentedViewController() const override;

 private:
  std::shared_ptr<platform::ViewController> controller_;
};
