#pragma once

#include <memory>

#include "App/Classes/App/AppScreens.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

// The app's one window, on the whole screen.
class AppMainWindow : public AppWindow {
 public:
  explicit AppMainWindow(std::shared_ptr<platform::Screen> screen = platform::Screen::main());

  std::shared_ptr<AppViewController> rootViewController() const override { return root_; }
  // The animated change is a 0.5 s cross-dissolve: the new screen is laid out at once and only
  // the fade animates.
  void setRootViewController(std::shared_ptr<AppViewController> controller, bool animated) override;
  void makeKeyAndVisible() override;
  void cancelAlerts() override;

  const std::shared_ptr<platform::Window>& window() const { return window_; }

 private:
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<AppViewController> root_;
};
