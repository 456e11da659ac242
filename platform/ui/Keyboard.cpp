/*
 * Stands in for an on-screen keyboard with two process-wide flags, one for shown and one for
 * covering the screen. Showing or hiding flips the first flag, works out the start and end frames
 * from the given bounds and idiom, and posts three notifications carrying both; a call that would
 * change nothing posts nothing.
 */
#include "platform/ui/Keyboard.h"

#include "platform/core/NotificationCenter.h"

namespace platform {

namespace {

// The keyboard is one per process, like the screen it sits on.
bool& shownFlag() {
  static bool shown = false;
  return shown;
}

bool& coversFlag() {
  static bool covers = true;
  return covers;
}

Rect hiddenFrame(const Rect& screenBounds, UserInterfaceIdiom idiom) {
  Rect frame = Keyboard::shownFrame(screenBounds, idiom);
  // Same size as the shown frame, moved just below the screen: with bounds 320 by 480 at the
  // origin and a height of 216, y goes from 264 to 480.
  frame.origin.y = screenBounds.maxY();
  return frame;
}

void post(const char* name, const Rect& begin, const Rect& end) {
  NotificationCenter::defaultCenter().post(
      name, {{kKeyboardFrameBeginUserInfoKey, begin},
             {kKeyboardFrameEndUserInfoKey, end},
             {kKeyboardAnimationDurationUserInfoKey, Keyboard::kAnimationDuration},
             {kKeyboardAnimationCurveUserInfoKey, Keyboard::kAnimationCurve}});
}

}  // namespace

void Keyboard::setCoversScreen(bool covers) {
  coversFlag() = covers;
}

bool Keyboard::coversScreen() {
  return coversFlag();
}

Rect Keyboard::shownFrame(const Rect& screenBounds, UserInterfaceIdiom idiom) {
  const float touchHeight = idiom == UserInterfaceIdiom::Pad ? 264 : 216;
  // At height 0 the shown and hidden frames coincide, yet the notifications are still posted.
  const float height = coversFlag() ? touchHeight : 0;
  return {{screenBounds.minX(), screenBounds.maxY() - height}, Size{screenBounds.width(), height}};
}

void Keyboard::show(const Rect& screenBounds, UserInterfaceIdiom idiom) {
  if (shownFlag()) return;
  // Set before posting, so an observer that calls show again meanwhile returns at once.
  shownFlag() = true;
  const Rect from = hiddenFrame(screenBounds, idiom);
  const Rect to = shownFrame(screenBounds, idiom);
  post(kKeyboardWillShowNotification, from, to);
  post(kKeyboardWillChangeFrameNotification, from, to);
  post(kKeyboardDidShowNotification, from, to);
}

void Keyboard::hide(const Rect& screenBounds, UserInterfaceIdiom idiom) {
  if (!shownFlag()) return;
  shownFlag() = false;
  const Rect from = shownFrame(screenBounds, idiom);
  const Rect to = hiddenFrame(screenBounds, idiom);
  post(kKeyboardWillHideNotification, from, to);
  post(kKeyboardWillChangeFrameNotification, from, to);
  post(kKeyboardDidHideNotification, from, to);
}

bool Keyboard::isShown() {
  return shownFlag();
}

}  // namespace platform
