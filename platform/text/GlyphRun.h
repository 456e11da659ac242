#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Point.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/ShapedRun.h"
#include "platform/text/TextAttributes.h"
#include "platform/text/TextRange.h"

namespace platform {

// Width, and ascent, descent (positive downwards) and leading, in points.
struct TypographicBounds {
  float width = 0;
  float ascent = 0;
  float descent = 0;
  float leading = 0;

  bool operator==(const TypographicBounds&) const = default;
};

// Glyphs of one line that share their attributes, font and direction.
class GlyphRun {
 public:
  const TextAttributes& attributes() const { return attributes_; }
  TextRange stringRange() const { return shaped_.range; }
  std::int32_t glyphCount() const { return static_cast<std::int32_t>(shaped_.glyphs.size()); }
  // Left to right.
  const std::vector<ShapedGlyph>& glyphs() const { return shaped_.glyphs; }
  // The left end of the run on the baseline, relative to the line's origin.
  Point position() const { return {x_, 0}; }
  // The font's (or the run delegate's) vertical metrics and the run's width.
  TypographicBounds typographicBounds() const;
  bool isRightToLeft() const { return shaped_.isRightToLeft(); }
  // The delegate of a run laid out as a box; null for text.
  std::shared_ptr<const RunDelegate> runDelegate() const;

  // What the engine shaped, for drawing.
  const ShapedRun& shapedRun() const { return shaped_; }

 private:
  friend class LineBuilder;
  GlyphRun(ShapedRun shaped, TextAttributes attributes)
      : shaped_(std::move(shaped)), attributes_(std::move(attributes)) {}

  ShapedRun shaped_;
  TextAttributes attributes_;
  float x_ = 0;
};

}  // namespace platform
