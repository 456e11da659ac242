#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// The recognizers taking part in the touches of a window, and the rules between them: one that
// recognizes stops the others unless a delegate allows both at once or either side declines;
// one that requires another to fail waits for that failure, and fails when the other
// recognizes. The arena outlives a touch sequence while a member awaits more touches (a tap of
// several taps). It also hands each touch phase to the touch's view, holding back the phases
// that a still possible recognizer delays, and counts taps.
class GestureArena : public std::enable_shared_from_this<GestureArena> {
 public:
  // Before a new touch joins: awaiting members that cannot go on with it fail, and the touch
  // gets its tap count.
  void touchWillBegin(Touch& touch);
  void add(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& members() const { return members_; }

  // A member asks to move to a state.
  void request(GestureRecognizer& recognizer, GestureRecognizerState state);
  // The view's share of a touch phase, after the recognizers had theirs; allTouches are the
  // touches down at the time. A touch's beginning may be held for a recognizer's timed delay.
  void deliverToView(const std::shared_ptr<Touch>& touch, TouchPhase phase,
                     const TouchSet& allTouches);
  // The last finger lifted: members that can no longer recognize fail; finished members reset
  // and leave, ready for the next sequence.
  void touchesDidEnd();

 private:
  struct HeldPhase {
    std::shared_ptr<Touch> touch;
    TouchPhase phase;
    TouchSet all;
  };
  struct LastTap {
    Point location;
    double time = 0;
    std::int32_t count = 0;
  };

  bool isMember(const GestureRecognizer& recognizer) const;
  void settle(GestureRecognizer& recognizer, GestureRecognizerState state);
  bool mayBegin(GestureRecognizer& recognizer);
  bool blockedByRequirement(GestureRecognizer& recognizer) const;
  void recognize(GestureRecognizer& recognizer, GestureRecognizerState state);
  void fail(GestureRecognizer& recognizer);
  void settleWaiters();
  void sweep();
  static bool simultaneous(GestureRecognizer& a, GestureRecognizer& b);
  static bool excludes(GestureRecognizer& winner, GestureRecognizer& other);
  void cancelTouchesInViews(const GestureRecognizer& recognizer);
  bool delays(const Touch& touch, TouchPhase phase) const;
  void holdBegan(const std::shared_ptr<Touch>& touch);
  void releaseHeld();
  static void sendToView(const std::shared_ptr<Touch>& touch, TouchPhase phase,
                         const TouchSet& allTouches);
  void noteLift(const Touch& touch);

  std::vector<std::shared_ptr<GestureRecognizer>> members_;
  std::vector<HeldPhase> held_;
  std::optional<LastTap> lastTap_;
  bool touchesDown_ = false;
  bool sweeping_ = false;
  bool releasing_ = false;
};

}  // namespace platform
