#pragma once

#include <functional>
#include <memory>

class VELUINavigationState;

// One animated change of the navigation controller from a state to the next. Performed once;
// it tells its delegate exactly once when it has finished.
class VELUINavigationStateTransition {
 public:
  virtual ~VELUINavigationStateTransition() = default;

  virtual void performTransition(bool animated, std::function<void()> completionBlock) = 0;
  // Appends a transition to the end of this one's chain.
  virtual void setNextTransition(std::shared_ptr<VELUINavigationStateTransition> transition,
                                 bool animated) = 0;
  // Brings the parent-child relations of the controllers up to date.
  virtual void updateControllerHierarchy() = 0;
  // Sends the screen's and the delegate's did-push or did-pop notices.
  virtual void notifyControllerDelegateOfPushPop(bool animated) = 0;

  virtual const std::shared_ptr<VELUINavigationState>& currentState() const = 0;
  virtual const std::shared_ptr<VELUINavigationState>& nextState() const = 0;
  virtual bool isPush() const = 0;
  virtual bool preCompositeWasPush() const = 0;
  virtual void setPreCompositeWasPush(bool wasPush) = 0;
  virtual const std::shared_ptr<VELUINavigationStateTransition>& nextTransition() const = 0;
  virtual bool nextTransitionIsAnimated() const = 0;
};
