#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Point.h"
#include "platform/text/AttributedString.h"
#include "platform/text/GlyphRun.h"
#include "platform/text/TextEngine.h"
#include "platform/text/TextRange.h"

namespace platform {

// Where a truncated line leaves text out.
enum class TruncationType { Start = 0, End = 1, Middle = 2 };

// One line of laid-out text: glyph runs in visual order (left to right) from the line's origin,
// the left end of its baseline. Lines come from a Frame, or are made from a whole string. A
// value; its text and engine are shared with the frame it came from.
//
// Coordinates follow the mobile platform's text layout: x grows to the right from the origin
// and y grows upwards, so Line::draw puts glyphs upright in a user space whose y axis points up
// (flip the context first when drawing into a view's y-down space).
class Line {
 public:
  // The whole string on one line: nothing wraps, and line and paragraph separators take no
  // width.
  static Line create(const AttributedString& string,
                     std::shared_ptr<TextEngine> engine = TextEngine::shared());

  // The characters of the line, its line or paragraph separator included.
  TextRange stringRange() const { return range_; }
  const std::vector<GlyphRun>& glyphRuns() const { return runs_; }
  std::int32_t glyphCount() const;
  // The width (trailing white space included) and the largest ascent, descent and leading of
  // its runs (those of the font at the line's start for a line without glyphs).
  TypographicBounds typographicBounds() const { return bounds_; }
  // The width of the white space at the line's logical end.
  float trailingWhitespaceWidth() const { return trailingWhitespaceWidth_; }

  // The x of the caret before the character at index, from the line's origin: the leading
  // edge of its cluster (the right edge in right-to-left text), proportionally inside a
  // cluster of several characters; the trailing edge of the last character for an index at or
  // past the line's end. The secondary offset, when asked for, is the same.
  float offsetForStringIndex(std::int32_t index, float* secondaryOffset = nullptr) const;
  // The index of the caret position nearest to position.x (y is ignored): within a cluster,
  // the index before it on its leading half and after it on its trailing half. Never past the
  // line's separator.
  std::int32_t stringIndexForPosition(Point position) const;

  // The line cut to width: characters (whole grapheme clusters) at the start, end or middle
  // give way to the token (or to "…" in the attributes of the character at the cut when there
  // is no token). A copy when the line fits; none when not even the token fits. String indexes
  // stay those of this line's text; the token's glyphs stand for the characters it replaces.
  std::optional<Line> truncatedLine(float width, TruncationType type, const Line* token) const;

  // Draws the runs with the line's origin at textPosition, upright in a y-up user space (see
  // above): glyphs by their foreground colour, stroke and underline attributes. Runs laid out
  // as run-delegate boxes draw nothing.
  void draw(GraphicsContext& context, Point textPosition) const;

 private:
  friend class LineBuilder;
  Line() = default;

  std::shared_ptr<TextEngine> engine_;
  std::shared_ptr<const AttributedString> text_;
  TextRange range_;
  std::vector<GlyphRun> runs_;
  TypographicBounds bounds_;
  float trailingWhitespaceWidth_ = 0;
  bool rightToLeft_ = false;
};

}  // namespace platform
