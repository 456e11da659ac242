#include "internal/GestureArena.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

bool isActive(GestureRecognizerState state) {
  return state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed;
}

}  // namespace

void GestureArena::add(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (std::find(members_.begin(), members_.end(), recognizer) != members_.end()) return;
  members_.push_back(recognizer);
  recognizer->joinArena(shared_from_this());
}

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

bool GestureArena::blockedByRequirement(const GestureRecognizer& recognizer) const {
  return std::any_of(members_.begin(), members_.end(), [&](const auto& other) {
    return recognizer.requiresToFail(*other) && other->state() != GestureRecognizerState::Failed;
  });
}

bool GestureArena::mayBegin(GestureRecognizer& recognizer) {
  // Another member already recognizing excludes this one unless both may run at once.
  for (const auto& other : members_) {
    if (other.get() == &recognizer) continue;
    const auto state = other->state();
    if ((isActive(state) || state == GestureRecognizerState::Ended) &&
        !simultaneous(recognizer, *other)) {
      return false;
    }
  }
  if (auto delegate = recognizer.delegate()) {
    return delegate->gestureRecognizerShouldBegin(recognizer).value_or(true);
  }
  return true;
}

void GestureArena::request(GestureRecognizer& recognizer, GestureRecognizerState state) {
  const auto current = recognizer.state();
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
  if (blockedByRequirement(recognizer)) {
    recognizer.setPendingState(state);
    return;
  }
  recognize(recognizer, state);
}

void GestureArena::recognize(GestureRecognizer& recognizer, GestureRecognizerState state) {
  if (!mayBegin(recognizer)) {
    fail(recognizer);
    return;
  }
  // Members that cannot run alongside are stopped before the winner's action runs.
  for (const auto& other : members_) {
    if (other.get() == &recognizer || simultaneous(recognizer, *other)) continue;
    if (other->state() == GestureRecognizerState::Possible) {
      other->takePendingState();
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

void GestureArena::settleWaiters() {
  // A waiter whose requirements all failed recognizes now.
  for (const auto& member : members_) {
    if (!member->isWaitingToRecognize() || blockedByRequirement(*member)) continue;
    recognize(*member, *member->takePendingState());
    return;  // recognize() settles again
  }
  // A waiter whose requirement recognized fails.
  for (const auto& member : members_) {
    if (!member->isWaitingToRecognize()) continue;
    const bool lost = std::any_of(members_.begin(), members_.end(), [&](const auto& other) {
      return member->requiresToFail(*other) &&
             (isActive(other->state()) || other->state() == GestureRecognizerState::Ended);
    });
    if (lost) {
      fail(*member);
      return;
    }
  }
}

void GestureArena::cancelTouchesInViews(const GestureRecognizer& recognizer) {
  for (const auto& touch : recognizer.trackedTouches()) {
    if (touch->isCancelledForView()) continue;
    touch->setCancelledForView();
    if (touch->isBeganWithheld()) continue;  // the view never saw it
    if (auto view = touch->view()) {
      view->touchesCancelled({touch}, Event(RunLoop::now(), {touch}));
    }
  }
}

void GestureArena::finish() {
  // Plain members first, so that waiters see their requirements fail.
  for (const bool waiting : {false, true}) {
    for (const auto& member : members_) {
      if (member->state() == GestureRecognizerState::Possible &&
          member->isWaitingToRecognize() == waiting) {
        fail(*member);
      }
    }
  }
  for (const auto& member : members_) {
    member->leaveArena();
    member->reset();
  }
  members_.clear();
}

}  // namespace platform
