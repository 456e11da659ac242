#pragma once

#include "platform/gfx/Rect.h"
#include "platform/ui/PlatformProfile.h"
#include "platform/ui/View.h"

namespace platform {

// Names and user-information keys of the keyboard notifications.
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification =
    "UIKeyboardWillChangeFrameNotification";
// Rect values in screen space.
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
// A double, seconds.
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";
// A ViewAnimationCurve.
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey =
    "UIKeyboardAnimationCurveUserInfoKey";

// The on-screen keyboard that is not there: text inputs show and hide it as they become and
// stop being first responder, and it posts the notifications a real one would, on the
// default centre, with a frame from the screen's profile.
class Keyboard {
 public:
  static constexpr double kAnimationDuration = 0.25;
  static constexpr ViewAnimationCurve kAnimationCurve = ViewAnimationCurve::EaseInOut;

  // Whether the keyboard lies over the bottom of the screen, as a touch keyboard does (the
  // default). A desktop's keyboard is the computer's own: it covers nothing, and screens that
  // make room for it keep their whole height.
  static void setCoversScreen(bool covers);
  static bool coversScreen();

  // The keyboard's frame on a screen when shown: full width at the bottom, no height when it
  // covers nothing.
  static Rect shownFrame(const Rect& screenBounds, UserInterfaceIdiom idiom);

  // Posts will-show and will-change-frame, then did-show, when not already shown.
  static void show(const Rect& screenBounds, UserInterfaceIdiom idiom);
  // Posts will-hide and will-change-frame, then did-hide, when shown.
  static void hide(const Rect& screenBounds, UserInterfaceIdiom idiom);
  static bool isShown();
};

}  // namespace platform
