/*
 * Reads the status bar offset from the main screen's profile once and keeps that answer for the
 * process.
 */
#include "ui-toolkit/common/VELLayoutConstants.h"

#include "platform/ui/Screen.h"

float VELStatusBarOffset() {
  static const float offset =
      platform::Screen::main()->profile().features.controllerBasedStatusBar ? 20.0f : 0.0f;
  return offset;
}
