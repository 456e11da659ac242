/*
 * Shapes and draws text by arithmetic on code points and their Unicode categories instead of
 * reading a font, so a result follows from the text, face and point size alone. Shaping turns each
 * span of a request into one run, in request order, with the metrics of the span's font copied in.
 * Drawing works from the run's stored advances and drawn flags and does not look at the text
 * again.
 */
#include "platform/text/FakeTextEngine.h"

#include <unicode/uchar.h>

#include "platform/text/Utf16.h"

namespace platform {
namespace {

class FakeFont final : public EngineFont {};

bool isZeroWidth(char32_t codePoint) {
  const auto category = u_charType(static_cast<UChar32>(codePoint));
  return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
}

// Spacing combining marks are a separate category and do not count here, so they get an advance
// and a cluster of their own.
bool isMark(char32_t codePoint) {
  const auto category = u_charType(static_cast<UChar32>(codePoint));
  return category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK;
}

bool drawsBox(char32_t codePoint) {
  return !isZeroWidth(codePoint) && !u_isUWhiteSpace(static_cast<UChar32>(codePoint));
}

ShapedRun shapeSpan(std::u16string_view text, const TextEngine::Span& span,
                    const FontMetrics& metrics) {
  // Every run shares this one font object, made on first use.
  static const auto font = std::make_shared<const FakeFont>();
  ShapedRun run;
  run.range = span.range;
  run.ascent = metrics.ascender;
  // A descender is negative but a run's descent is positive downwards: at 10 points, -2 becomes 2.
  run.descent = -metrics.descender;
  run.leading = metrics.leading;
  run.underlinePosition = metrics.underlinePosition;
  run.underlineThickness = metrics.underlineThickness;
  run.pointSize = span.font.pointSize();
  run.font = font;
  const float advance = FakeTextEngine::advanceRatio(span.font.face()) * span.font.pointSize();
  std::int32_t cluster = span.range.location;
  for (std::int32_t i = span.range.location; i < span.range.max();) {
    const CodePointAt at = codePointAt(text, i);
    ShapedGlyph glyph;
    glyph.glyph = at.codePoint;
    // A mark that opens the span has no cluster to join, so it takes the other branch and gets a
    // full advance.
    if (isMark(at.codePoint) && i > span.range.location) {
      glyph.advance = 0;
      glyph.drawn = false;
    } else {
      cluster = i;
      glyph.advance = isZeroWidth(at.codePoint) ? 0 : advance;
      glyph.drawn = drawsBox(at.codePoint);
    }
    glyph.cluster = cluster;
    run.glyphs.push_back(glyph);
    // Clusters are UTF-16 offsets, and a code point outside the basic plane takes two units.
    i += at.length;
  }
  return run;
}

}  // namespace

float FakeTextEngine::advanceRatio(FontFace face) {
  switch (face) {
    case FontFace::Light:
      return 0.4f;
    case FontFace::Medium:
      return 0.55f;
    case FontFace::Bold:
      return 0.6f;
    // Leaves the switch for the final return, which also serves a value outside the enum.
    case FontFace::Regular:
      break;
  }
  return 0.5f;
}

FontMetrics FakeTextEngine::metrics(const Font& font) {
  const float size = font.pointSize();
  FontMetrics metrics;
  metrics.ascender = 0.8f * size;
  metrics.descender = -0.2f * size;
  metrics.leading = 0.2f * size;
  metrics.underlinePosition = 0.1f * size;
  metrics.underlineThickness = 0.05f * size;
  return metrics;
}

std::vector<ShapedRun> FakeTextEngine::shape(const ShapingRequest& request) {
  std::vector<ShapedRun> runs;
  runs.reserve(request.spans.size());
  for (const Span& span : request.spans) {
    runs.push_back(shapeSpan(request.text, span, metrics(span.font)));
  }
  return runs;
}

void FakeTextEngine::draw(GraphicsContext& context, const ShapedRun& run, Point origin,
                          const GlyphPaint& paint) {
  const float height = 0.7f * run.pointSize;
  context.saveGState();
  if (paint.fill) context.setFillColor(*paint.fill);
  if (paint.stroke) {
    context.setStrokeColor(*paint.stroke);
    context.setLineWidth(paint.strokeWidth);
  }
  float x = origin.x;
  for (const ShapedGlyph& glyph : run.glyphs) {
    if (glyph.drawn && glyph.advance > 0) {
      // The y axis points down here, so the top is the baseline less the height. Regular at 10
      // points has an advance of 5: the box starts 0.5 right of the pen, 4 wide and 7 high.
      const Rect box{x + glyph.xOffset + 0.1f * glyph.advance, origin.y + glyph.yOffset - height,
                     0.8f * glyph.advance, height};
      if (paint.fill) context.fillRect(box);
      if (paint.stroke && paint.strokeWidth > 0) {
        context.beginPath();
        context.addRect(box);
        context.strokePath();
      }
    }
    // Glyphs that are not drawn move the pen too, which leaves the gap of a space.
    x += glyph.advance;
  }
  context.restoreGState();
}

}  // namespace platform
