/*
 * Maps between characters and x positions in a shaped line, cuts the line to a width, and draws
 * it. Both mappings rebuild the cluster boxes from the runs on each call and work in x relative to
 * the line's origin. Creating and truncating go through LineBuilder; the line keeps its text and
 * engine so that it can be shaped again when it is cut.
 */
#include "platform/text/Line.h"

#include <algorithm>

#include "internal/LineBuilder.h"
#include "internal/TextLayoutConstants.h"

namespace platform {
namespace {

// The glyphs of one cluster in a run, and the characters they stand for.
struct ClusterBox {
  // String indices, the end exclusive. The end stays 0 until all glyphs of the run have been read.
  std::int32_t start = 0;
  std::int32_t end = 0;
  float left = 0;
  float right = 0;
  bool rightToLeft = false;

  // The side where reading enters the cluster, which is the right one in right-to-left text.
  float leadingEdge() const { return rightToLeft ? right : left; }
  float trailingEdge() const { return rightToLeft ? left : right; }
};

// Every cluster of the line, in visual order.
std::vector<ClusterBox> clusterBoxes(const std::vector<GlyphRun>& runs) {
  std::vector<ClusterBox> boxes;
  for (const GlyphRun& run : runs) {
    const std::size_t first = boxes.size();
    float x = run.position().x;
    for (const ShapedGlyph& glyph : run.glyphs()) {
      // Neighbouring glyphs of one cluster widen the same box. The size test makes each run open
      // its own box, even if its first cluster equals the last one of the run before.
      if (boxes.size() == first || boxes.back().start != glyph.cluster) {
        boxes.push_back({glyph.cluster, 0, x, x, run.isRightToLeft()});
      }
      x += glyph.advance;
      boxes.back().right = x;
    }
    // A cluster ends where the next one (in logical order) of its run starts.
    std::vector<std::int32_t> starts;
    for (std::size_t i = first; i < boxes.size(); ++i) starts.push_back(boxes[i].start);
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = first; i < boxes.size(); ++i) {
      // Searching past equal starts keeps a box from ending at its own start. In a run ending at
      // 5, starts 0, 2, 3 get the ends 2, 3, 5; right-to-left boxes arrive as 3, 2, 0 and get the
      // same ends, which is why the starts are sorted.
      const auto next = std::upper_bound(starts.begin(), starts.end(), boxes[i].start);
      boxes[i].end = next == starts.end() ? run.stringRange().max() : *next;
    }
  }
  return boxes;
}

Color foregroundColor(const TextAttributes& attributes) {
  const Color* color = attributes.get<Color>(kForegroundColorAttributeName);
  return color ? *color : Color::black();
}

GlyphPaint paintOf(const TextAttributes& attributes) {
  GlyphPaint paint;
  const Color foreground = foregroundColor(attributes);
  const float* strokeWidth = attributes.get<float>(kStrokeWidthAttributeName);
  if (!strokeWidth || *strokeWidth <= 0) paint.fill = foreground;
  if (strokeWidth && *strokeWidth != 0) {
    const Font* font = attributes.get<Font>(kFontAttributeName);
    const Color* strokeColor = attributes.get<Color>(kStrokeColorAttributeName);
    // The width is a percentage of the font size.
    paint.strokeWidth =
        std::abs(*strokeWidth) * (font ? font->pointSize() : Font::defaultFont().pointSize()) / 100;
    paint.stroke = strokeColor ? *strokeColor : foreground;
  }
  return paint;
}

// Expects the flipped space that Line::draw sets up, where a positive y lies below the baseline.
void drawUnderline(GraphicsContext& context, const GlyphRun& run, float x) {
  const std::int32_t* style = run.attributes().get<std::int32_t>(kUnderlineStyleAttributeName);
  // Only the low byte selects the style; higher bits are ignored.
  if (!style || (*style & 0xFF) == kUnderlineStyleNone) return;
  const ShapedRun& shaped = run.shapedRun();
  // The minimum keeps the underline of small text from becoming too thin.
  const float thickness = std::max(shaped.underlineThickness, 0.5f);
  const float width = shaped.width();
  context.saveGState();
  context.setFillColor(foregroundColor(run.attributes()));
  switch (*style & 0xFF) {
    case kUnderlineStyleThick:
      context.fillRect({x, shaped.underlinePosition, width, 2 * thickness});
      break;
    case kUnderlineStyleDouble:
      context.fillRect({x, shaped.underlinePosition, width, thickness});
      // Starting two thicknesses down leaves a gap of one between the strokes.
      context.fillRect({x, shaped.underlinePosition + 2 * thickness, width, thickness});
      break;
    default:
      context.fillRect({x, shaped.underlinePosition, width, thickness});
      break;
  }
  context.restoreGState();
}

}  // namespace

Line Line::create(const AttributedString& string, std::shared_ptr<TextEngine> engine) {
  const LineBuilder builder(std::make_shared<const AttributedString>(string), std::move(engine));
  return builder.singleLine({0, string.length()});
}

std::int32_t Line::glyphCount() const {
  std::int32_t count = 0;
  for (const GlyphRun& run : runs_) count += run.glyphCount();
  return count;
}

// An index inside a cluster gets a proportional share of its width. For three characters from x 10
// to 40, the second starts at 20 left to right and at 30 right to left. A line without glyphs
// gives 0.
float Line::offsetForStringIndex(std::int32_t index, float* secondaryOffset) const {
  const std::vector<ClusterBox> boxes = clusterBoxes(runs_);
  float offset = 0;
  if (!boxes.empty()) {
    // Boxes are in visual order, so with mixed directions the first character need not be in the
    // first box.
    const auto logicalFirst = std::min_element(
        boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    const auto logicalLast = std::max_element(
        boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    const auto holder = std::find_if(boxes.begin(), boxes.end(), [&](const ClusterBox& box) {
      return index >= box.start && index < box.end;
    });
    if (holder != boxes.end()) {
      const float fraction = static_cast<float>(index - holder->start) /
                             static_cast<float>(holder->end - holder->start);
      const float span = holder->trailingEdge() - holder->leadingEdge();
      offset = holder->leadingEdge() + fraction * span;
    } else if (index <= logicalFirst->start) {
      offset = logicalFirst->leadingEdge();
    } else {
      offset = logicalLast->trailingEdge();
    }
  }
  if (secondaryOffset) *secondaryOffset = offset;
  return offset;
}

std::int32_t Line::stringIndexForPosition(Point position) const {
  // Line ends are left out, so that a point beyond the text gives the index before the separator
  // and not the start of the next line.
  std::int32_t contentEnd = range_.max();
  while (contentEnd > range_.location &&
         LineBuilder::separatorLength(text_->string(), contentEnd - 1) > 0) {
    --contentEnd;
  }
  const std::vector<ClusterBox> boxes = clusterBoxes(runs_);
  if (boxes.empty()) return range_.location;
  // The left side of a box is its start in left-to-right text but its end in right-to-left text.
  const auto indexAt = [&](const ClusterBox& box, bool leftSide) {
    return leftSide == !box.rightToLeft ? box.start : box.end;
  };
  std::int32_t index = 0;
  if (position.x < boxes.front().left) {
    index = indexAt(boxes.front(), true);
  } else if (position.x >= boxes.back().right) {
    index = indexAt(boxes.back(), false);
  } else {
    for (const ClusterBox& box : boxes) {
      if (position.x < box.right) {
        // The nearer side wins: in a left-to-right box from 10 to 20, x 14 gives its start and x
        // 15 its end.
        index = indexAt(box, position.x < (box.left + box.right) / 2);
        break;
      }
    }
  }
  // A separator may have a box too, whose end lies beyond the content.
  return std::clamp(index, range_.location, contentEnd);
}

std::optional<Line> Line::truncatedLine(float width, TruncationType type, const Line* token) const {
  // Trailing white space does not count against the width, and the tolerance keeps a tiny rounding
  // difference from cutting a line that fits.
  if (bounds_.width - trailingWhitespaceWidth_ <= width + kLayoutTolerance) return *this;
  std::int32_t contentEnd = range_.max();
  while (contentEnd > range_.location &&
         LineBuilder::separatorLength(text_->string(), contentEnd - 1) > 0) {
    --contentEnd;
  }
  const TextRange content{range_.location, contentEnd - range_.location};
  const LineBuilder builder(text_, engine_);
  // The content is shaped again without its separators, whose length goes to the builder
  // separately. Passing the line's own direction keeps the cut text in the same order.
  const ShapedText shaped = builder.shape(content, rightToLeft_);
  // Declared out here because the builder gets a pointer to it. The token is handed over as
  // attributed text, not as its finished glyphs.
  std::optional<AttributedString> tokenText;
  if (token) tokenText = token->text_->attributedSubstringFromRange(token->range_);
  return builder.truncated(shaped, content, range_.max() - contentEnd, width, type,
                           tokenText ? &*tokenText : nullptr);
}

void Line::draw(GraphicsContext& context, Point textPosition) const {
  // The glyphs are drawn upright in a y-down space: flip around the baseline.
  context.saveGState();
  // The move must come before the flip; the other way round, the y of the position would be
  // negated as well.
  context.translateCTM(textPosition.x, textPosition.y);
  context.scaleCTM(1, -1);
  for (const GlyphRun& run : runs_) {
    // A delegate's run gets neither glyphs nor underline here. Its space stays empty, since later
    // runs carry their own positions.
    if (run.runDelegate()) continue;
    const float x = run.position().x;
    engine_->draw(context, run.shapedRun(), {x, 0}, paintOf(run.attributes()));
    drawUnderline(context, run, x);
  }
  context.restoreGState();
}

}  // namespace platform
