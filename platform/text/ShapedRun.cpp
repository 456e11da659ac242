/*
 * Adds up glyph advances; a run without glyphs measures 0.
 */
#include "platform/text/ShapedRun.h"

namespace platform {

float ShapedRun::width() const {
  float width = 0;
  for (const ShapedGlyph& glyph : glyphs) width += glyph.advance;
  return width;
}

}  // namespace platform
