#include "internal/FocusDepartures.h"

#include <utility>

namespace platform {

namespace {

// A frame holds its client a level or two down (the client's parent, perhaps a wrapper); a
// deeper search would only meet a program's own subwindows.
constexpr int kFrameDepth = 4;

bool holdsOwnSurface(DisplayWindowId window, int depth,
                     const std::function<std::vector<DisplayWindowId>(DisplayWindowId)>& children,
                     const std::function<bool(DisplayWindowId)>& isOwn) {
  if (isOwn(window)) return true;
  if (depth == 0) return false;
  for (const DisplayWindowId child : children(window))
    if (holdsOwnSurface(child, depth - 1, children, isOwn)) return true;
  return false;
}

}  // namespace

bool holdsOwnSurface(DisplayWindowId topLevel,
                     const std::function<std::vector<DisplayWindowId>(DisplayWindowId)>& children,
                     const std::function<bool(DisplayWindowId)>& isOwn) {
  return topLevel != 0 && holdsOwnSurface(topLevel, kFrameDepth, children, isOwn);
}

void FocusDepartures::keysLeft(FocusLeaving how) {
  if (how == FocusLeaving::Outward) away_ = true;
}

void FocusDepartures::deactivated(bool focusElsewhereNow) {
  away_ = away_ || focusElsewhereNow;
}

bool FocusDepartures::activated() {
  return std::exchange(away_, false);
}

}  // namespace platform
