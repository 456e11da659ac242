/*
 * Carries one change between two navigation states as an object that holds both states, flags for
 * the parts that change, and a link to a transition that follows. Callers work through the
 * overridden interface, while the private helpers split the work by part: main view, header and
 * footer each have a tween, a cross fade, a push and a slide. The states and the following
 * transition are owned, whereas the controller and the delegate are held weakly and can vanish
 * while this object lives. The static helpers need no instance and work from their arguments.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Rect.h"
#include "platform/ui/View.h"
#include "ui-toolkit/navigation/VELUINavigationState.h"
#include "ui-toolkit/navigation/VELUINavigationStateTransition.h"
#include "ui-toolkit/navigation/VELUINavigationStateTransitionDelegate.h"
#include "ui-toolkit/navigation/VELUINavigationTransitionType.h"

// Forward declarations are enough because this header uses these types just through pointers; code
// that calls into them must include the full definitions.
class VELUINavigationController;
class VELUINavigationHeaderViewTransition;

// Animates the navigation controller from one state to the next: for the main view, the header
// and the footer separately it decides whether that part changes and how it moves, sets the
// start positions, runs one animation from tween 0 to tween 1, then cleans up and tells the
// controllers, the delegate and finally its own delegate.
class VELUINavigationDefaultStateTransition
    : public VELUINavigationStateTransition,
      public std::enable_shared_from_this<VELUINavigationDefaultStateTransition> {
  // The type is private, so outside code cannot name it. The public constructor asks for one,
  // which steers creation through create() and into a shared_ptr, without which shared_from_this
  // would fail.
  struct PassKey {};

 public:
  using StatePointer = std::shared_ptr<VELUINavigationState>;
  using ViewPointer = std::shared_ptr<platform::View>;
  using Rect = platform::Rect;
  using Type = VELUINavigationTransitionType;

  static std::shared_ptr<VELUINavigationStateTransition> create(
      StatePointer currentState, StatePointer nextState, bool isPush,
      const std::shared_ptr<VELUINavigationController>& navigationController,
      const std::shared_ptr<VELUINavigationStateTransitionDelegate>& delegate);
  VELUINavigationDefaultStateTransition(
      PassKey, StatePointer currentState, StatePointer nextState, bool isPush,
      const std::shared_ptr<VELUINavigationController>& navigationController,
      const std::shared_ptr<VELUINavigationStateTransitionDelegate>& delegate);

  void performTransition(bool animated, std::function<void()> completionBlock) override;
  // The following transition and its animated flag arrive together. Test nextTransition() for null
  // before reading nextTransitionIsAnimated(), because that flag is also false when nothing was
  // set.
  void setNextTransition(std::shared_ptr<VELUINavigationStateTransition> transition,
                         bool animated) override;
  void updateControllerHierarchy() override;
  void notifyControllerDelegateOfPushPop(bool animated) override;

  // The pointer accessors return references to members, valid no longer than this transition. Copy
  // the shared_ptr to keep a state beyond that.
  const StatePointer& currentState() const override { return currentState_; }
  const StatePointer& nextState() const override { return nextState_; }
  bool isPush() const override { return isPush_; }
  bool preCompositeWasPush() const override { return preCompositeWasPush_; }
  // Kept apart from isPush_, which has no setter: changing this value leaves the direction given
  // at construction as it was.
  void setPreCompositeWasPush(bool wasPush) override { preCompositeWasPush_ = wasPush; }
  const std::shared_ptr<VELUINavigationStateTransition>& nextTransition() const override {
    return nextTransition_;
  }
  bool nextTransitionIsAnimated() const override { return nextTransitionIsAnimated_; }

  double transitionDuration() const { return transitionDuration_; }
  bool isViewChanging() const { return isViewChanging_; }
  bool isHeaderChanging() const { return isHeaderChanging_; }
  bool isFooterChanging() const { return isFooterChanging_; }
  std::string description() const;

  // Header and footer appear and disappear notices around a change from one state to another.
  static void willTransitionFromState(const StatePointer& from, const StatePointer& to,
                                      bool animated);
  static void didTransitionFromState(const StatePointer& from, const StatePointer& to,
                                     bool animated);
  static bool shouldPreserveOverlayView(const ViewPointer& overlayView, const StatePointer& from,
                                        const StatePointer& to);
  // Moves the origin only; the size stays the from-rectangle's.
  static Rect rectTweenedFrom(const Rect& from, const Rect& to, float percentage);

 private:
  // Tells the navigation controller's delegate that a screen did show.
  void viewControllerDidAppear(const std::shared_ptr<platform::ViewController>& controller,
                               bool animated);
  Type viewTransition() const;
  Type headerTransitionType() const;
  Type footerTransition() const;

  void prepareTransition(bool animated);
  void animationStep();
  void didCompleteTransition(bool animated);
  void updateStatusBarStyle(bool animated);
  void reorderViews();
  // The helpers of the three parts take the same t, so for one value of t the main view, header
  // and footer stand at the same fraction of their way.
  void tween(float t, bool animating);
  void tweenView(float t, bool animating);
  void tweenHeaderView(float t, bool animating);
  void tweenFooterView(float t, bool animating);
  void crossFadeView(float t);
  void crossFadeHeaderView(float t);
  void crossFadeFooterView(float t);
  // The main view alone has this style; header and footer have no counterpart, so their types must
  // be handled without it.
  void stretchViewFromCenter(float t);
  void pushView(float t);
  void pushHeaderView(float t);
  void pushFooterView(float t);
  void slideView(float t);
  void slideHeaderView(float t);
  void slideFooterView(float t);
  bool canUsePlatformTransition(bool animated) const;

  ViewPointer navigationView() const;
  ViewPointer currentView() const;
  ViewPointer nextView() const;
  ViewPointer currentHeaderView() const;
  ViewPointer nextHeaderView() const;
  ViewPointer currentFooterView() const;
  ViewPointer nextFooterView() const;
  // The result is a raw pointer and owns nothing, so use it at once and do not store it past the
  // life of the object behind it.
  VELUINavigationHeaderViewTransition* customHeaderTransition() const;

  // These flags start false, so a part counts as unchanged until something sets its flag.
  bool isStatusBarStyleChanging_ = false;
  bool isViewChanging_ = false;
  bool isHeaderChanging_ = false;
  bool isFooterChanging_ = false;
  bool allowsCustomHeaderTransition_ = false;
  // Being weak, this does not keep the view alive; lock it for each use and expect null.
  std::weak_ptr<platform::View> headerTransition_;
  ViewPointer headerContainerView_;
  ViewPointer viewTopBorderView_;
  StatePointer bottomState_;
  StatePointer currentState_;
  StatePointer nextState_;
  StatePointer topState_;
  bool isPush_ = false;
  // A weak link avoids a cycle in case the controller holds this transition. Lock it before use
  // and handle the controller being gone.
  std::weak_ptr<VELUINavigationController> navigationController_;
  std::weak_ptr<VELUINavigationStateTransitionDelegate> delegate_;
  double transitionDuration_ = 0.4;
  bool wasViewRasterized_ = false;
  bool crossFadeRan_ = false;
  // The old view leaves through the platform's controller transition.
  bool usesPlatformTransition_ = false;
  bool wasNavControllerUserInteractionEnabled_ = true;
  bool preCompositeWasPush_ = false;
  bool nextTransitionIsAnimated_ = false;
  // Owned strongly, so a chain of transitions lives as long as its first member. A chain that
  // loops back on itself would never be freed.
  std::shared_ptr<VELUINavigationStateTransition> nextTransition_;
};
