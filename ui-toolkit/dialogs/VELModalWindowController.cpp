#include "ui-toolkit/dialogs/VELModalWindowController.h"

#include <algorithm>

#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/dialogs/VELModalView.h"

using namespace platform;

VELModalWindowController& VELModalWindowController::sharedController() {
  static VELModalWindowController instance;
  return instance;
}

const std::shared_ptr<Window>& VELModalWindowController::window() {
  // A window of a screen that is no longer the main one would never be seen.
  if (window_ && window_->screen() != Screen::main()) window_ = nullptr;
  if (!window_) {
    window_ = Window::make(Screen::main());
    window_->setWindowLevel(Window::kLevelAlert - 10);
    window_->setHidden(true);
    modalViewController_ = std::make_shared<VELModalWindowViewController>();
    window_->setRootViewController(modalViewController_);
  }
  return window_;
}

void VELModalWindowController::presentModal(const std::shared_ptr<VELModalView>& modalView) {
  const auto& shown = window();
  shown->setBackgroundColor(Color::clear());
  shown->setAlpha(1);
  shown->setUserInteractionEnabled(true);
  shown->setHidden(false);
  modalViewController_->presentModal(modalView);
}

void VELModalWindowController::dismissModal(const std::shared_ptr<VELModalView>& modalView) {
  if (!modalViewController_) return;
  const std::weak_ptr<VELModalWindowViewController> controller = modalViewController_;
  modalViewController_->dismissModal(modalView, [this, controller](bool /*finished*/) {
    // A modal view presented during the last fade keeps the window.
    const auto current = controller.lock();
    if (!current || current != modalViewController_ || !current->modalStack().empty()) return;
    if (window_) {
      window_->setUserInteractionEnabled(false);
      window_->setHidden(true);
    }
    window_ = nullptr;
  });
}

std::vector<std::shared_ptr<VELModalView>> VELModalWindowController::modalViewStack() const {
  return modalViewController_ ? modalViewController_->modalStack()
                              : std::vector<std::shared_ptr<VELModalView>>{};
}

void VELModalWindowController::cancelModalViews() {
  cancelModalViewsWhere([](const VELModalView&) { return true; });
}

void VELModalWindowController::cancelModalViewsWhere(
    const std::function<bool(const VELModalView&)>& chosen) {
  const auto stack = modalViewStack();
  for (auto modal = stack.rbegin(); modal != stack.rend(); ++modal) {
    // One whose button is being pressed goes with that press; one that a delegate's answer to
    // an earlier cancel took away is gone already.
    if ((*modal)->isAnsweringPress() || !isShown(*modal) || !chosen(**modal)) continue;
    (*modal)->dismissWithCancelAction(true);
  }
}

bool VELModalWindowController::isShown(const std::shared_ptr<VELModalView>& modalView) const {
  const auto stack = modalViewStack();
  return std::find(stack.begin(), stack.end(), modalView) != stack.end();
}
