#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/text/TextRange.h"

namespace platform {

// A font as a text engine loaded it; what it holds is the engine's business.
class EngineFont {
 public:
  virtual ~EngineFont() = default;
};

// One glyph of a shaped run, in points. The pen starts at the run's left edge and moves right
// by each advance; the glyph is drawn at the pen moved by its offsets.
struct ShapedGlyph {
  // The engine's glyph number.
  std::uint32_t glyph = 0;
  float advance = 0;
  float xOffset = 0;
  // Downwards.
  float yOffset = 0;
  // The UTF-16 index (in the whole text) of the first code unit of the glyph's cluster: the
  // characters that the glyph and its neighbours of the same cluster stand for.
  std::int32_t cluster = 0;
  // Whether the glyph draws anything (control characters and run delegates do not).
  bool drawn = true;
};

// Consecutive characters shaped with one font in one direction.
struct ShapedRun {
  TextRange range;
  // The bidirectional embedding level: odd levels run right to left.
  std::int32_t bidiLevel = 0;
  // In visual order, left to right: clusters ascend in left-to-right runs and descend in
  // right-to-left ones.
  std::vector<ShapedGlyph> glyphs;
  // The font's metrics (or a run delegate's): ascent above the baseline, descent below it
  // (positive), and leading.
  float ascent = 0;
  float descent = 0;
  float leading = 0;
  // Underline placement below the baseline.
  float underlinePosition = 0;
  float underlineThickness = 0;
  float pointSize = 0;
  std::shared_ptr<const EngineFont> font;

  bool isRightToLeft() const { return bidiLevel % 2 == 1; }
  float width() const;
};

// How to paint the glyphs of a run.
struct GlyphPaint {
  // Fills the glyphs; none draws only their outline.
  std::optional<Color> fill;
  // Strokes the glyphs' outline with this line width (points) when above 0.
  std::optional<Color> stroke;
  float strokeWidth = 0;
};

}  // namespace platform
