/*
 * Keeps the width bookkeeping of one line: views and spaces add to the advance, minimums are held
 * back for views still to come, and the leftover is split among the flexible spacings.
 */
#include "ui-toolkit/common/VELMultiLineViewLine.h"

#include <algorithm>
#include <cmath>

void VELMultiLineViewLine::prepareForPhase() {
  width = 0;
  totalViewSpace = 0;
  remainingMinimumWidth = viewsMinimumWidth;
}

float VELMultiLineViewLine::reservedWidth() const {
  return totalFixedSpace + totalMinimumFlexibleSpace + viewsMinimumWidth;
}

float VELMultiLineViewLine::remainingWidth() const {
  return std::max(0.0f, maxWidth - totalViewSpace - remainingMinimumWidth -
                            totalMinimumFlexibleSpace - totalFixedSpace);
}

void VELMultiLineViewLine::expandWithViewSize(platform::Size size) {
  width += size.width;
  totalViewSpace += size.width;
  height = std::max(height, size.height);
}

// The share is floored to a whole number and the remainder kept apart: 100 free over 3 spacings
// gives 33 each and a rounding error of 1. The early return also keeps a zero count out of the
// division.
bool VELMultiLineViewLine::needsSecondPass() {
  if (numberOfFlexibleSpacings == 0) return false;
  const float freeWidth = maxWidth - width;
  widthForFlexibleSpace = std::floor(freeWidth / static_cast<float>(numberOfFlexibleSpacings));
  roundingError = freeWidth - widthForFlexibleSpace * static_cast<float>(numberOfFlexibleSpacings);
  return widthForFlexibleSpace != 0 || roundingError != 0;
}
