#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// A window of the display, by the windowing system's id.
using DisplayWindowId = std::uint64_t;

// Whether a top-level window of the display shows the program: it is one of the program's own
// surfaces, or a window manager's frame that holds one (searched down through the frame's
// windows, which a framing manager nests a few deep).
bool holdsOwnSurface(DisplayWindowId topLevel,
                     const std::function<std::vector<DisplayWindowId>(DisplayWindowId)>& children,
                     const std::function<bool(DisplayWindowId)>& isOwn);

// Where the keys went as they left the program's window, as the display said at that moment.
enum class FocusLeaving {
  // A popup of the program's took them for as long as it is open (its grab).
  ToAGrab,
  // Out of the window, to another one or to none.
  Outward,
};

// Whether the user turned away from the program since they were last with it. The display tells
// as the keys leave, which is recorded then: the window's deactivation may be handled only
// after the user has come back (the program was busy), when the focus would say nothing.
class FocusDepartures {
 public:
  // The display said how the keys left the program's window.
  void keysLeft(FocusLeaving how);
  // The window stopped being active; whether the focus is with another program's window, or
  // none, as it is read now.
  void deactivated(bool focusElsewhereNow);
  // The window became active: whether that is the user's return from elsewhere.
  bool activated();

 private:
  bool away_ = false;
};

}  // namespace platform
