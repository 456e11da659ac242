/*
 * Splits an image's height, margins included, around the text baseline, so that ascent and descent
 * add up to that height for each alignment.
 */
#include "loom/LMAttributedLabelImage.h"

platform::Size LMAttributedLabelImage::boxSize() const {
  const platform::Size size = image ? image->size() : platform::Size{};
  return {size.width + margins.left + margins.right, size.height + margins.top + margins.bottom};
}

float LMAttributedLabelImage::ascent() const {
  const float height = boxSize().height;
  switch (verticalTextAlignment) {
    case 0:
      return fontAscent;
    case 1:
      // Centres the box on the font's middle: fontAscent 12, fontDescent 4 and height 20 give 14
      // here and 6 in descent().
      return (fontAscent + fontDescent) / 2 - fontDescent + height / 2;
    default:
      return height - fontDescent;
  }
}

float LMAttributedLabelImage::descent() const {
  const float height = boxSize().height;
  switch (verticalTextAlignment) {
    case 0:
      return height - fontAscent;
    case 1:
      return height / 2 - ((fontAscent + fontDescent) / 2 - fontDescent);
    default:
      return fontDescent;
  }
}
