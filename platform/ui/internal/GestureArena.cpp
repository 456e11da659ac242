/*
 * Decides which gesture recognizers may act on a window's touches and when the views see those
 * touches. A recognizer's wish enters through request(), passes the failure requirements and the
 * exclusion rules, and ends in recognize() or fail(); both then settle the members that were
 * waiting. View phases enter through deliverToView() and are queued in held_ while a possible
 * member delays them. State changes can unblock that queue, so request() releases it before
 * sweep() retires finished members.
 */
#include "internal/GestureArena.h"

#include <algorithm>
#include <cmath>

#include "internal/PointDistance.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

bool isActive(GestureRecognizerState state) {
  return state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed;
}

bool isOver(TouchPhase phase) {
  return phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
}

// Whether the view the touch began on has left its window (its screen was replaced) or no longer
// takes input (its screen has asked for another since).
bool lostItsView(const Touch& touch) {
  const auto view = touch.view();
  return view && (view->window() != touch.window() || !viewTakesInput(*view));
}

}  // namespace

void GestureArena::touchWillBegin(Touch& touch) {
  // Works on a copy, so the loop stays valid if members_ changes while a member fails.
  const auto members = members_;
  for (const auto& member : members) {
    if (member->state() == GestureRecognizerState::Possible && member->awaitsMoreTouches() &&
        !member->continuesWithTouch(touch)) {
      fail(*member);
    }
  }
  releaseHeld();
  // Has to run before touchesDown_ is set, since sweep() does nothing while touches are down.
  sweep();
  touchesDown_ = true;
  const Point location = touch.locationInView(nullptr);
  // A touch soon after and close to the last lift carries its count on: after a tap counted 2 it
  // gets 3, otherwise 1.
  const bool continues = lastTap_ &&
                         touch.timestamp() - lastTap_->time <= Touch::kMultiTapInterval &&
                         pointDistance(location, lastTap_->location) <= Touch::kMultiTapDistance;
  touch.setTapCount(continues ? lastTap_->count + 1 : 1);
}

void GestureArena::noteLift(const Touch& touch) {
  const Point location = touch.locationInView(nullptr);
  // A touch that was cancelled or ended too far from its start breaks the chain, so the next one
  // counts from 1.
  if (touch.phase() == TouchPhase::Ended &&
      pointDistance(location, touch.startLocationInView(nullptr)) <= Touch::kMultiTapDistance) {
    lastTap_ = LastTap{location, touch.timestamp(), touch.tapCount()};
  } else {
    lastTap_.reset();
  }
}

bool GestureArena::isMember(const GestureRecognizer& recognizer) const {
  return std::any_of(members_.begin(), members_.end(),
                     [&](const auto& member) { return member.get() == &recognizer; });
}

void GestureArena::add(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (std::find(members_.begin(), members_.end(), recognizer) != members_.end()) return;
  members_.push_back(recognizer);
  // shared_from_this() needs the arena to be owned by a shared_ptr already.
  recognizer->joinArena(shared_from_this());
}

// Either delegate can allow both to run; one yes is enough, and no answer counts as no.
bool GestureArena::simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
  for (auto [first, second] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    if (auto delegate = first->delegate()) {
      if (delegate->gestureRecognizerShouldRecognizeSimultaneously(*first, *second)
              .value_or(false)) {
        return true;
      }
    }
  }
  return false;
}

// Directional: the winner must be able to prevent the other, and the other must be preventable by
// it. Swapping the arguments can change the result.
bool GestureArena::excludes(GestureRecognizer& winner, GestureRecognizer& other) {
  return !simultaneous(winner, other) && winner.canPreventGestureRecognizer(other) &&
         other.canBePreventedByGestureRecognizer(winner);
}

// A required member blocks until it has failed, even if it has recognized; settleWaiters() then
// fails the waiter. Requirements on recognizers outside the arena do not block.
bool GestureArena::blockedByRequirement(GestureRecognizer& recognizer) const {
  return std::any_of(members_.begin(), members_.end(), [&](const auto& other) {
    return other.get() != &recognizer && other->state() != GestureRecognizerState::Failed &&
           recognizer.requiresToFail(*other);
  });
}

bool GestureArena::mayBegin(GestureRecognizer& recognizer) {
  // Another member already recognizing excludes this one unless both may run at once.
  for (const auto& other : members_) {
    if (other.get() == &recognizer) continue;
    const auto state = other->state();
    // Ended counts too, because a member that has finished stays in the list until sweep() removes
    // it.
    if ((isActive(state) || state == GestureRecognizerState::Ended) &&
        excludes(*other, recognizer)) {
      return false;
    }
  }
  // The delegate is asked after the exclusion check has passed, and no answer means yes.
  if (auto delegate = recognizer.delegate()) {
    return delegate->gestureRecognizerShouldBegin(recognizer).value_or(true);
  }
  return true;
}

void GestureArena::request(GestureRecognizer& recognizer, GestureRecognizerState state) {
  // Keeps this arena alive through actions that drop the last reference to it.
  const auto self = shared_from_this();
  settle(recognizer, state);
  // A member that left Possible no longer delays touches, so phases it held back may go out now.
  releaseHeld();
  sweep();
}

void GestureArena::settle(GestureRecognizer& recognizer, GestureRecognizerState state) {
  const auto current = recognizer.state();
  // A start from Possible is the one change that is arbitrated; later changes of a running
  // recognizer are applied directly.
  const bool starting =
      current == GestureRecognizerState::Possible &&
      (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended);
  if (!starting) {
    if (state == GestureRecognizerState::Failed) {
      fail(recognizer);
    } else {
      recognizer.applyState(state);
      if (state == GestureRecognizerState::Cancelled) settleWaiters();
    }
    return;
  }
  // The wish is stored on the recognizer rather than refused; settleWaiters() replays it once the
  // requirements have failed.
  if (blockedByRequirement(recognizer)) {
    recognizer.setPendingState(state);
    return;
  }
  recognize(recognizer, state);
}

// Checks mayBegin() at the moment of recognition, so a waiter is also judged by the members'
// states now and not by those when it asked.
void GestureArena::recognize(GestureRecognizer& recognizer, GestureRecognizerState state) {
  if (!mayBegin(recognizer)) {
    fail(recognizer);
    return;
  }
  // Members that cannot run alongside are stopped before the winner's action runs.
  for (const auto& other : members_) {
    if (other.get() == &recognizer || !excludes(recognizer, *other)) continue;
    if (other->state() == GestureRecognizerState::Possible) {
      // Drops a stored wish, so the loser cannot be picked up later as a waiter.
      other->takePendingState();
      // Not fail(), which would settle waiters while the winner still lacks its new state.
      other->applyState(GestureRecognizerState::Failed);
    } else if (isActive(other->state())) {
      other->applyState(GestureRecognizerState::Cancelled);
    }
  }
  if (recognizer.cancelsTouchesInView()) cancelTouchesInViews(recognizer);
  recognizer.applyState(state);
  settleWaiters();
}

void GestureArena::fail(GestureRecognizer& recognizer) {
  recognizer.takePendingState();
  recognizer.applyState(GestureRecognizerState::Failed);
  settleWaiters();
}

// Resolves waiters one at a time. A tap that waits for a double tap recognizes when the double tap
// fails, and fails when the double tap recognizes.
void GestureArena::settleWaiters() {
  // A waiter whose requirements all failed recognizes now.
  for (const auto& member : members_) {
    // Handling one waiter ends this pass: recognize() and fail() both lead to another, which
    // judges the rest by the new states.
    if (!member->isWaitingToRecognize() || blockedByRequirement(*member)) continue;
    recognize(*member, *member->takePendingState());
    return;  // recognize() settles again
  }
  // A waiter whose requirement recognized fails.
  for (const auto& member : members_) {
    if (!member->isWaitingToRecognize()) continue;
    const bool lost = std::any_of(members_.begin(), members_.end(), [&](const auto& other) {
      return (isActive(other->state()) || other->state() == GestureRecognizerState::Ended) &&
             member->requiresToFail(*other);
    });
    if (lost) {
      fail(*member);
      return;
    }
  }
}

void GestureArena::cancelTouchesInViews(const GestureRecognizer& recognizer) {
  // Touches with held phases that list the recognizer are added to the tracked ones, so that a
  // queued phase cannot reach the view after the recognizer has won.
  TouchSet touches = recognizer.trackedTouches();
  for (const auto& entry : held_) {
    const auto& listed = entry.touch->gestureRecognizers();
    const bool his = std::any_of(listed.begin(), listed.end(),
                                 [&](const auto& each) { return each.get() == &recognizer; });
    if (his && std::find(touches.begin(), touches.end(), entry.touch) == touches.end()) {
      touches.push_back(entry.touch);
    }
  }
  for (const auto& touch : touches) {
    if (touch->isCancelledForView()) continue;
    // Marked before the view is told, so that view code leading back into the arena finds the
    // touch already cancelled.
    touch->setCancelledForView();
    std::erase_if(held_, [&](const HeldPhase& entry) { return entry.touch == touch; });
    // A view that saw nothing of the touch hears nothing of its end either.
    if (touch->isDeliveredToView()) sendToView(touch, TouchPhase::Cancelled, {touch});
  }
}

void GestureArena::touchesDidEnd() {
  const auto self = shared_from_this();
  // Must be cleared first, or sweep() would return at once.
  touchesDown_ = false;
  sweep();
}

void GestureArena::sweep() {
  // The flag makes a nested call, for instance through request() from an action, do nothing while
  // the outer sweep is still walking the members.
  if (touchesDown_ || sweeping_) return;
  sweeping_ = true;
  const bool awaiting = std::any_of(members_.begin(), members_.end(), [](const auto& member) {
    return member->state() == GestureRecognizerState::Possible && member->awaitsMoreTouches();
  });
  // Plain members first, so that waiters see their requirements fail; waiters stay while a
  // member they may wait for awaits more touches.
  for (const bool waiting : {false, true}) {
    if (waiting && awaiting) break;
    const auto members = members_;
    for (const auto& member : members) {
      if (member->state() == GestureRecognizerState::Possible && !member->awaitsMoreTouches() &&
          member->isWaitingToRecognize() == waiting) {
        fail(*member);
      }
    }
  }
  // Members that just failed no longer delay, so what they held goes out before they leave.
  releaseHeld();
  const auto members = members_;
  for (const auto& member : members) {
    // Members still Possible stay for the next touch: those awaiting more taps, and waiters that
    // may depend on them.
    if (member->state() == GestureRecognizerState::Possible) continue;
    // Removed before the reset, so that a recognizer ready for new touches does not count as a
    // member here.
    std::erase(members_, member);
    member->leaveArena();
    member->reset();
  }
  sweeping_ = false;
}

bool GestureArena::delays(const Touch& touch, TouchPhase phase) const {
  return std::any_of(touch.gestureRecognizers().begin(), touch.gestureRecognizers().end(),
                     [&](const auto& recognizer) {
                       // Disabled recognizers, those that have decided and those outside the arena
                       // have no say in the delay.
                       if (!recognizer->isEnabled() ||
                           recognizer->state() != GestureRecognizerState::Possible ||
                           !isMember(*recognizer)) {
                         return false;
                       }
                       // An end is judged by its own setting alone; if the beginning is still
                       // held, deliverToView() queues the end behind it anyway.
                       if (phase == TouchPhase::Ended) return recognizer->delaysTouchesEnded();
                       // A timed delay holds a beginning the view has not seen yet.
                       const bool timed = !touch.isDeliveredToView() && !touch.isBeganDelayOver() &&
                                          recognizer->touchesBeganDelay().has_value();
                       return recognizer->delaysTouchesBegan() || timed;
                     });
}

void GestureArena::deliverToView(const std::shared_ptr<Touch>& touch, TouchPhase phase,
                                 const TouchSet& allTouches) {
  if (isOver(phase)) {
    noteLift(*touch);
    // A timed delay ends with the touch.
    touch->setBeganDelayOver();
    // Gives a held beginning the chance to go out before the end that follows it; if something
    // still delays it, the end joins the queue.
    releaseHeld();
  }
  if (touch->isCancelledForView() || !touch->view()) return;
  const bool earlierHeld = std::any_of(
      held_.begin(), held_.end(), [&](const HeldPhase& entry) { return entry.touch == touch; });
  // A cancellation is not queued. It voids the touch's held phases, and the view hears of it if it
  // saw an earlier phase.
  if (phase == TouchPhase::Cancelled) {
    std::erase_if(held_, [&](const HeldPhase& entry) { return entry.touch == touch; });
    if (touch->isDeliveredToView()) sendToView(touch, phase, allTouches);
    return;
  }
  // Once one phase is held, later ones queue behind it even if nothing delays them, so the view
  // gets them in order.
  if (earlierHeld || delays(*touch, phase)) {
    held_.push_back({touch, phase, allTouches});
    if (phase == TouchPhase::Began) holdBegan(touch);
    return;
  }
  sendToView(touch, phase, allTouches);
}

void GestureArena::holdBegan(const std::shared_ptr<Touch>& touch) {
  touch->setBeganWithheld(true);
  // The shortest timed delay among the possible recognizers wins: 0.1 and 0.3 give 0.1. Without
  // one no timer is set, and the beginning waits for the recognizers to decide.
  std::optional<double> delay;
  for (const auto& recognizer : touch->gestureRecognizers()) {
    if (recognizer->state() != GestureRecognizerState::Possible) continue;
    if (const auto own = recognizer->touchesBeganDelay())
      delay = std::min(delay.value_or(*own), *own);
  }
  if (!delay) return;
  // Weak references keep the timer from prolonging the life of arena or touch. A timer that fires
  // after the touch was released finds nothing of it in the queue.
  std::weak_ptr<GestureArena> weakArena = weak_from_this();
  std::weak_ptr<Touch> weakTouch = touch;
  RunLoop::main().postAfterDetached(*delay, [weakArena, weakTouch] {
    const auto arena = weakArena.lock();
    const auto touch = weakTouch.lock();
    if (!arena || !touch) return;
    touch->setBeganDelayOver();
    arena->releaseHeld();
  });
}

void GestureArena::releaseHeld() {
  // A nested call can return at once because the outer loop starts over after each phase it takes
  // out.
  if (releasing_) return;
  releasing_ = true;
  for (bool sent = true; sent;) {
    sent = false;
    TouchSet kept;
    for (std::size_t i = 0; i < held_.size(); ++i) {
      const HeldPhase entry = held_[i];
      // A phase stays if an earlier one of the same touch stays, while other touches may overtake
      // it: with A's beginning held, A's move waits but B's beginning can go.
      const bool behind = std::find(kept.begin(), kept.end(), entry.touch) != kept.end();
      if (behind || delays(*entry.touch, entry.phase)) {
        kept.push_back(entry.touch);
        continue;
      }
      // Taken out before sending, so view code that comes back here cannot meet the same phase
      // again; entry is a copy for that reason.
      held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
      // A touch belongs to the view it began on: one whose view left the window or stopped
      // taking input meanwhile is cancelled, the view having seen none of it.
      if (entry.phase == TouchPhase::Began && lostItsView(*entry.touch))
        entry.touch->setCancelledForView();
      if (!entry.touch->isCancelledForView()) sendToView(entry.touch, entry.phase, entry.all);
      sent = true;  // the view may have changed anything: start over
      break;
    }
  }
  releasing_ = false;
}

void GestureArena::sendToView(const std::shared_ptr<Touch>& touch, TouchPhase phase,
                              const TouchSet& allTouches) {
  const auto view = touch->view();
  if (!view) return;
  // Set before the handler runs, so a cancellation raised inside the handler still reaches the
  // view.
  touch->setDeliveredToView();
  if (phase == TouchPhase::Began) touch->setBeganWithheld(false);
  const TouchSet touches{touch};
  // The event has the time of delivery, while its touches are those recorded with the phase, which
  // may have been held for a while.
  const Event event(RunLoop::now(), allTouches);
  switch (phase) {
    case TouchPhase::Began:
      view->touchesBegan(touches, event);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      view->touchesMoved(touches, event);
      break;
    case TouchPhase::Ended:
      view->touchesEnded(touches, event);
      break;
    case TouchPhase::Cancelled:
      view->touchesCancelled(touches, event);
      break;
  }
}

}  // namespace platform
