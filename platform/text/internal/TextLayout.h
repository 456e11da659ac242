#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/text/AttributedString.h"
#include "platform/text/Line.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextEngine.h"

namespace platform {

struct ShapedText;

// Paragraphs already shaped, for layouts of one text with one engine (a framesetter lays out
// the same paragraphs for every frame and size it is asked for): by the index they start from,
// the characters up to the end of the paragraph.
struct ShapeCache {
  std::map<std::int32_t, std::shared_ptr<const ShapedText>> paragraphs;
};

// Whether a width or height means "no limit" (infinite, or as large as the largest float).
bool isUnlimited(float extent);

// How text is broken into lines and cut.
struct TextLayoutRules {
  enum class Style {
    // As the layout API does it: words or characters wrap by the paragraph's line break mode;
    // clipping and the truncating modes keep each paragraph on one line, which the latter cut
    // to the width.
    Frame,
    // As the string-drawing API does it: every mode but character wrapping wraps by words, and
    // the last visible line is cut by the truncating mode of its paragraph when text remains.
    StringDrawing,
  };
  Style style = Style::Frame;
  float width = 0;
  float height = 0;
  // StringDrawing: the whole text on one line, cut to the width by the truncating mode.
  bool singleLine = false;
  // StringDrawing: cut the last visible line (at its end unless its mode truncates elsewhere)
  // even when the paragraph's mode does not truncate.
  bool truncateLastVisibleLine = false;
  // StringDrawing: the first line shows even when it is taller than the height.
  bool atLeastOneLine = false;
};

// A line placed in the layout: y grows downwards from the top of the first line.
struct LaidOutLine {
  Line line;
  // The left end of the baseline from the layout's left edge, after alignment.
  float x = 0;
  float top = 0;
  float height = 0;
  float baseline = 0;
  ParagraphStyle style;
};

struct TextLayout {
  std::vector<LaidOutLine> lines;
  // From the first character asked for to the end of the last line shown.
  TextRange visibleRange;
  // The widest line without its trailing white space.
  float width = 0;
  // The lines' heights added up.
  float height = 0;
};

TextLayout layoutText(std::shared_ptr<const AttributedString> text, TextRange range,
                      std::shared_ptr<TextEngine> engine, const TextLayoutRules& rules,
                      ShapeCache* cache = nullptr);

}  // namespace platform
