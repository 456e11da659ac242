#pragma once

#include <cstdint>

#include "platform/gfx/Size.h"

// The working state of one line of a multi-line view while it is measured or laid out.
class VELMultiLineViewLine {
 public:
  explicit VELMultiLineViewLine(float maxWidth) : maxWidth(maxWidth) {}

  // Starts a pass over the line's elements: the advance and view widths start again, the
  // height and the count of flexible spacings stay.
  void prepareForPhase();
  float reservedWidth() const;
  // What is left for the next view; never negative.
  float remainingWidth() const;
  void expandWithViewSize(platform::Size size);
  // Shares the free width among the flexible spacings; true when there is anything to share.
  bool needsSecondPass();

  float maxWidth = 0;
  float minimumHeight = 0;
  // The advance so far: views and spaces.
  float width = 0;
  // The tallest view.
  float height = 0;
  // Sum of the line's minimum dimensions and fixed spaces.
  float totalFixedSpace = 0;
  float totalMinimumFlexibleSpace = 0;
  float viewsMinimumWidth = 0;
  float remainingMinimumWidth = 0;
  float totalViewSpace = 0;
  std::int32_t numberOfFlexibleSpacings = 0;
  float widthForFlexibleSpace = 0;
  float roundingError = 0;
};
