#pragma once

#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"

namespace platform {

// The recognizers taking part in one touch sequence of a window, and the rules between them:
// one that recognizes stops the others unless a delegate allows both at once; one that
// requires another to fail waits for that failure, and fails when the other recognizes.
class GestureArena : public std::enable_shared_from_this<GestureArena> {
 public:
  void add(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& members() const { return members_; }

  // A member asks to move to a state.
  void request(GestureRecognizer& recognizer, GestureRecognizerState state);
  // The sequence is over: members still possible fail, then all are reset.
  void finish();

 private:
  bool mayBegin(GestureRecognizer& recognizer);
  bool blockedByRequirement(const GestureRecognizer& recognizer) const;
  void recognize(GestureRecognizer& recognizer, GestureRecognizerState state);
  void fail(GestureRecognizer& recognizer);
  void settleWaiters();
  static bool simultaneous(GestureRecognizer& a, GestureRecognizer& b);
  void cancelTouchesInViews(const GestureRecognizer& recognizer);

  std::vector<std::shared_ptr<GestureRecognizer>> members_;
};

}  // namespace platform
