#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/NotificationToken.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Observable.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui-toolkit/navigation/VELUINavigationControllerDelegate.h"
#include "ui-toolkit/navigation/VELUINavigationState.h"
#include "ui-toolkit/navigation/VELUINavigationStateTransition.h"
#include "ui-toolkit/navigation/VELUINavigationStateTransitionDelegate.h"
#include "ui-toolkit/navigation/VELUIOverlay.h"
#include "ui-toolkit/navigation/VELUIViewControllerWrapper.h"

class VELUINavigationController;

// The nearest navigation controller among the controller's ancestors (never the controller
// itself); none at the top.
std::shared_ptr<VELUINavigationController> vel_navigationController(
    const platform::ViewController& controller);

// How a composite transition animates: as its first folded transition, as a push or as a pop.
enum class VELUINavigationTransitionDirection : std::int32_t { Automatic = 0, Push = 1, Pop = 2 };

// The toolkit's container for a stack of screens. The logical stack (one wrapper per screen)
// changes at once on each push or pop; the visual stack of navigation states follows through
// transitions that never run two at a time: one requested while another runs is chained behind
// it, and those made inside a composite transition are folded into one.
class VELUINavigationController : public platform::ViewController,
                                  public VELUINavigationStateTransitionDelegate {
 protected:
  struct PassKey {};

 public:
  using Controller = std::shared_ptr<platform::ViewController>;
  using Controllers = std::vector<Controller>;
  using StatePointer = std::shared_ptr<VELUINavigationState>;
  using WrapperPointer = std::shared_ptr<VELUIViewControllerWrapper>;
  using ViewPointer = std::shared_ptr<platform::View>;
  using TransitionPointer = std::shared_ptr<VELUINavigationStateTransition>;
  using Rect = platform::Rect;

  static constexpr std::int32_t kBackButtonTag = 1000;
  static constexpr const char* kBackButtonAutomationIdentifier =
      "VELUINavigationBackButtonAutomationIdentifier";
  static constexpr std::string_view kBackButtonAction = "didTapBackButton:";

  static std::shared_ptr<VELUINavigationController> create(Controller rootViewController = nullptr);
  explicit VELUINavigationController(PassKey);
  ~VELUINavigationController() override;

  // Stack.
  void pushViewController(const Controller& controller, bool animated,
                          VELUIViewControllerWrapper::WillPopBlock willPopBlock = {});
  Controller popViewController(bool animated);
  std::optional<Controllers> popViewControllersToIndex(std::size_t index, bool animated);
  std::optional<Controllers> popToViewController(const Controller& controller, bool animated);
  std::optional<Controllers> popToRootViewController(bool animated);
  std::optional<Controllers> popViewControllersWithBlock(
      const std::function<bool(const Controller&)>& shouldPop, bool animated);
  void setViewControllers(const Controllers& controllers, bool animated);
  Controllers viewControllers() const;
  Controller topController() const;
  StatePointer topState() const;
  WrapperPointer topViewControllerWrapper() const;

  // Composite transitions: pushes and pops inside are folded into one transition.
  void transitionWithBlock(const std::function<void()>& block);
  void transitionWithDirection(VELUINavigationTransitionDirection direction,
                               const std::function<void()>& block);
  void beginCompositeTransition();
  void commitCompositeTransition(VELUINavigationTransitionDirection direction);

  // The top state's header, footer and geometry.
  void setHeaderViewHidden(bool hidden, bool animated, std::function<void(bool)> completion = {});
  bool headerViewHidden() const;
  ViewPointer headerView() const;
  bool footerViewHidden() const;
  ViewPointer footerView() const;
  void setFooterViewHidden(bool hidden, bool animated);
  platform::StatusBarStyle statusBarStyle() const;
  Rect viewport() const;
  Rect maxViewport() const;
  ViewPointer rotatingHeaderView() const;
  ViewPointer rotatingFooterView() const;
  void addOverlayView(const ViewPointer& view, VELUIOverlayLayoutBlock layoutBlock);
  void removeOverlayView(const ViewPointer& view);

  // A new default header for the screen.
  virtual ViewPointer headerViewForController(const Controller& controller);
  static std::shared_ptr<platform::BarButtonItem> backButtonItem(
      const std::shared_ptr<platform::Responder>& target, std::string action);
  void didTapBackButton() { popViewController(true); }

  void transitionHasCompleted(const TransitionPointer& transition) override;

  std::shared_ptr<VELUINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<VELUINavigationControllerDelegate>& delegate) {
    delegate_ = delegate;
  }
  bool prefersStatusBarHidden() const override { return prefersStatusBarHidden_; }
  void setPrefersStatusBarHidden(bool hidden) { prefersStatusBarHidden_ = hidden; }
  void setWantsFullScreenLayout(bool wants) override;
  void setModalPresentationStyle(platform::ModalPresentationStyle style) override;
  bool disablesAutomaticKeyboardDismissal() const { return false; }
  std::string description() const;

  // Platform view controller.
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  bool shouldAutorotate() const override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) const override;
  std::uint32_t supportedInterfaceOrientations() const override;
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation o, double duration) override;
  void willAnimateRotationToInterfaceOrientation(platform::InterfaceOrientation o,
                                                 double duration) override;
  void didRotateFromInterfaceOrientation(platform::InterfaceOrientation o) override;
  bool canPerformAction(std::string_view action, const platform::Responder* sender) const override;
  void performAction(std::string_view action, platform::Responder* sender) override;
  // The top of the stack is in front, and below a top without a view of its own the screens
  // down to the one whose view stays on show: a screen pushed over takes no input at once, also
  // while its own transition waits behind another.
  bool isChildInFront(const platform::ViewController& child) const override;
  // A screen in the stack is only covered by those pushed over it.
  bool isChildCovered(const platform::ViewController& child) const override;
  bool isChangingScreens() const override;

 protected:
  // The state made for the first screen; a subclass may make another kind.
  virtual StatePointer makeNavigationState(const ViewPointer& containerView);
  virtual WrapperPointer createUIViewControllerWrapper(const Controller& controller);
  // An empty hook called during the rotation animation.
  virtual void updateFooterStateWithInterfaceOrientation(platform::InterfaceOrientation,
                                                         bool /*animated*/) {}

 private:
  std::shared_ptr<VELUINavigationController> self();
  void willPushController(const Controller& controller, bool animated);
  void didPopController(const Controller& controller, bool animated);
  void queuePushTransitionTo(const WrapperPointer& wrapper, bool animated);
  void queuePopTransition(bool animated);
  TransitionPointer transitionWithStates(StatePointer current, StatePointer next, bool isPush);
  void queueTransition(const TransitionPointer& transition, bool animated);
  void performTransition(const TransitionPointer& transition, bool animated,
                         std::function<void()> completionBlock);
  void dequeueTransitions(VELUINavigationTransitionDirection direction);
  StatePointer stateWithControllerWrapper(const WrapperPointer& wrapper);
  void viewControllerWillAppear(const Controller& controller, bool animated);
  void handleStatusBarChangeWithHeight(float height);
  void updatePreferredContentSize();

  std::vector<WrapperPointer> controllerWrapperStack_;
  std::optional<std::vector<StatePointer>> stateStack_;
  Rect initialRotationViewport_;
  std::weak_ptr<VELUINavigationControllerDelegate> delegate_;
  TransitionPointer activeTransition_;
  std::optional<std::vector<TransitionPointer>> queuedTransitions_;
  bool anyQueuedTransitionsAnimated_ = false;
  std::int32_t numberOfNestedTransitions_ = 0;
  bool prefersStatusBarHidden_ = false;
  platform::ObservationToken statusBarHiddenToken_;
  platform::NotificationToken statusBarFrameToken_;
};
