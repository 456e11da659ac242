#pragma once

#include "platform/gfx/Color.h"

// Colours of the feedback screens, set on the shared feedback service's style set.
class VSHFeedbackCommon {
 public:
  VSHFeedbackCommon() = delete;

  static void setNavigationBarTintColor(const platform::Color& color);
  static void setBackgroundColor(const platform::Color& color);
  // The table headings keep their colour; accepted for callers that set it.
  static void setTableHeadingTextColor(const platform::Color& color);
};
