#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/KeyPress.h"
#include "platform/ui/ViewController.h"

class VELModalView;

inline constexpr const char* kVELModalWindowControllerWillAddModalNotification =
    "kVELModalWindowControllerWillAddModalNotification";
inline constexpr const char* kVELModalWindowControllerWillRemoveModalNotification =
    "kVELModalWindowControllerWillRemoveModalNotification";
// The modal view that stays on top after a removal (a std::shared_ptr<VELModalView>).
inline constexpr const char* kVELModalWindowControllerWillRemoveNextModalKey =
    "kVELModalWindowControllerWillRemoveNextModalKey";

// The modal window's root controller: the stack of shown modal views over a dimming view. It
// announces every change of the stack, forwards rotation to the modal views and answers the
// orientation and status-bar questions for the application's key window. Keys that reach the
// modal window go to the top modal view only.
class VELModalWindowViewController : public platform::ViewController,
                                     public platform::KeyResponder {
 public:
  VELModalWindowViewController();

  const std::vector<std::shared_ptr<VELModalView>>& modalStack() const { return modalStack_; }
  std::shared_ptr<VELModalView> topModal() const;
  const std::shared_ptr<platform::View>& dimmingBackgroundView() const { return dimmingView_; }
  // The root view's bounds grown by 40 points on every side: a rotation never uncovers an
  // undimmed edge.
  platform::Rect dimmingBackgroundViewFrame();

  void presentModal(const std::shared_ptr<VELModalView>& modalView);
  // The completion runs only when the last modal view has left.
  void dismissModal(const std::shared_ptr<VELModalView>& modalView,
                    std::function<void(bool finished)> completion);

  bool pressKey(platform::Key key) override;
  void loadView() override;
  void viewWillLayoutSubviews() override;
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation orientation,
                                        double duration) override;
  void didRotateFromInterfaceOrientation(platform::InterfaceOrientation fromOrientation) override;
  bool shouldAutorotate() const override;
  std::uint32_t supportedInterfaceOrientations() const override;
  platform::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
  bool prefersStatusBarHidden() const override;
  platform::StatusBarStyle preferredStatusBarStyle() const override;

  static std::shared_ptr<platform::ViewController> keyWindowRootViewController();
  static std::shared_ptr<platform::ViewController> keyWindowTopViewController();
  static std::shared_ptr<platform::ViewController> keyWindowFullscreenViewController();

 private:
  void updateStatusBar();
  // The key window's top controller when a question may go to it: not this controller, and the
  // same question not already on its way.
  std::shared_ptr<platform::ViewController> forwardingTarget(bool forwarding) const;
  std::shared_ptr<platform::ViewController> statusBarController(bool forHidden) const;

  std::shared_ptr<platform::View> dimmingView_;
  std::vector<std::shared_ptr<VELModalView>> modalStack_;
  mutable bool forwardingAutorotate_ = false;
  mutable bool forwardingOrientations_ = false;
  mutable bool forwardingPreferredOrientation_ = false;
};
