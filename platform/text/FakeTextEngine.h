#pragma once

#include <vector>

#include "platform/text/TextEngine.h"

namespace platform {

// A deterministic engine for unit tests: every face has fixed metrics in proportion to the
// point size s, so a test computes every width and height by hand.
//
//   face     advance   ascender   descender   leading   line height
//   Regular  0.5 s     0.8 s      -0.2 s      0.2 s     1.2 s
//   Light    0.4 s     (the same vertical metrics for every face)
//   Medium   0.55 s
//   Bold     0.6 s
//
// Each code point is one glyph (its number) of one advance, and its own cluster, except:
// combining marks join the cluster before them with no advance, and format and control
// characters (tab included) take no width and draw nothing. Runs go left to right (writing
// directions are ignored). The underline lies 0.1 s below the baseline, 0.05 s thick.
//
// Drawing fills one box per drawn glyph other than white space: from 0.1 to 0.9 of its
// advance across, and from the baseline up to 0.7 s; a stroke outlines the same box.
class FakeTextEngine final : public TextEngine {
 public:
  // The advance of the face, as a fraction of the point size.
  static float advanceRatio(FontFace face);

  FontMetrics metrics(const Font& font) override;
  std::vector<ShapedRun> shape(const ShapingRequest& request) override;
  void draw(GraphicsContext& context, const ShapedRun& run, Point origin,
            const GlyphPaint& paint) override;
};

}  // namespace platform
