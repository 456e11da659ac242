#pragma once

#include <functional>
#include <memory>

class VELUINavigationController;
class VELUINavigationState;
class VELUINavigationStateTransition;
class VELUINavigationStateTransitionDelegate;

// Makes the transition object from one navigation state to the next (the current state is none
// for the very first screen); a screen names one to animate its own way.
using VELUINavigationStateTransitionFactory =
    std::function<std::shared_ptr<VELUINavigationStateTransition>(
        std::shared_ptr<VELUINavigationState> currentState,
        std::shared_ptr<VELUINavigationState> nextState, bool isPush,
        const std::shared_ptr<VELUINavigationController>& navigationController,
        const std::shared_ptr<VELUINavigationStateTransitionDelegate>& delegate)>;
