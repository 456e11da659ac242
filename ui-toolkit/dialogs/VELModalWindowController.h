#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Window.h"
#include "ui-toolkit/dialogs/VELModalWindowViewController.h"

class VELModalView;

// Owns the window that modal views are shown on, above the application's window at alert level
// minus 10 and never key. The window exists from the first presentation until the last modal
// view has left. Main thread only.
class VELModalWindowController {
 public:
  static VELModalWindowController& sharedController();

  // Created on demand (hidden) with a new root controller.
  const std::shared_ptr<platform::Window>& window();
  const std::shared_ptr<VELModalWindowViewController>& modalViewController() const {
    return modalViewController_;
  }
  bool hasWindow() const { return window_ != nullptr; }

  void presentModal(const std::shared_ptr<VELModalView>& modalView);
  void dismissModal(const std::shared_ptr<VELModalView>& modalView);
  std::vector<std::shared_ptr<VELModalView>> modalViewStack() const;
  // Dismisses every modal view shown, the top one first, each as a cancel (their delegates hear
  // a cancel; no button's action runs). One whose button press is running is left to that
  // press, which dismisses it right after.
  void cancelModalViews();
  bool isShown(const std::shared_ptr<VELModalView>& modalView) const;

 private:
  VELModalWindowController() = default;
  void cancelModalViewsWhere(const std::function<bool(const VELModalView&)>& chosen);

  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<VELModalWindowViewController> modalViewController_;
};
