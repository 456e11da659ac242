#pragma once

#include <memory>

class VELUINavigationStateTransition;

// Told when a transition has finished (the navigation controller).
class VELUINavigationStateTransitionDelegate {
 public:
  virtual ~VELUINavigationStateTransitionDelegate() = default;
  virtual void transitionHasCompleted(
      const std::shared_ptr<VELUINavigationStateTransition>& transition) = 0;
};
