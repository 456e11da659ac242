#pragma once

#include <cstdint>

// How the main view, the header or the footer moves from one screen to the next.
enum class VELUINavigationTransitionType : std::int32_t {
  CrossFade = 0,
  // The view cross-fades and stretches from the centre; header and footer stay.
  Stretch = 1,
  // Slides in from the bottom edge while the old view shrinks.
  Slide = 2,
  // Only the header slides.
  HeaderSlide = 3,
  // Horizontal push.
  Push = 4,
  // The screen decides the header's move, or the header animates itself.
  Custom = 5,
};

// What header a screen gets from the navigation controller.
enum class VELUINavigationHeaderViewType : std::int32_t {
  Default = 0,
  Custom = 1,
  None = 2,
};
