#pragma once

// The device's status bar, which the host draws over the screen's windows.

#include <cairo.h>
#include <glib.h>

#include <string>

#include "platform/gfx/Rect.h"
#include "platform/host/DisplayTransform.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace platform {

// What the status bar shows at a moment: where it is, its style and the time of day.
struct StatusBarLook {
  Rect frame;  // on the display, upright; empty while hidden
  StatusBarStyle style = StatusBarStyle::Default;
  // The bar has its own background where controllers do not decide its look (older platform
  // versions); else it lies over the content.
  bool opaque = false;
  std::string time;

  // time: what timeOfDay made of the present moment.
  static StatusBarLook current(const Application& application, const Screen& screen,
                               const DisplayTransform& display, std::string time);
  // "HH:MM" of the moment (seconds since the epoch) in the zone.
  static std::string timeOfDay(GTimeZone* zone, double seconds);
  // Draws in display pixels.
  void paint(cairo_t* cr) const;

  bool operator==(const StatusBarLook&) const = default;
};

}  // namespace platform
