#include "platform/text/internal/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/text/internal/LineBuilder.h"
#include "platform/text/internal/TextBreaks.h"
#include "platform/text/internal/TextLayoutConstants.h"

namespace platform {
namespace {

ParagraphStyle paragraphStyleAt(const AttributedString& text, std::int32_t index) {
  if (index >= text.length()) return {};
  const auto* style =
      text.attributesAtIndex(index).get<ParagraphStyle>(kParagraphStyleAttributeName);
  return style ? *style : ParagraphStyle();
}

std::optional<TruncationType> truncationOf(LineBreakMode mode) {
  switch (mode) {
    case LineBreakMode::TruncateHead:
      return TruncationType::Start;
    case LineBreakMode::TruncateTail:
      return TruncationType::End;
    case LineBreakMode::TruncateMiddle:
      return TruncationType::Middle;
    default:
      return std::nullopt;
  }
}

float usedWidth(const Line& line) {
  return line.typographicBounds().width - line.trailingWhitespaceWidth();
}

// Greedy line breaking: each line takes the most text up to a break opportunity that fits
// (trailing white space may hang past the width); a word wider than the whole width is broken
// between grapheme clusters, and every line takes at least one.
std::vector<TextRange> breakLines(std::u16string_view text, const ShapedText& shaped,
                                  TextRange content, float width, bool byCharacter) {
  const auto fits = [&](std::int32_t from, std::int32_t to) {
    return shaped.widthWithoutTrailingWhitespace(text, {from, to - from}) <=
           width + kLayoutTolerance;
  };
  if (fits(content.location, content.max())) return {content};
  const std::vector<std::int32_t> clusters = graphemeBoundaries(text, content);
  const std::vector<std::int32_t> breaks =
      byCharacter ? clusters : lineBreakOpportunities(text, content);

  std::vector<TextRange> lines;
  std::size_t next = 0;
  for (std::int32_t start = content.location; start < content.max();) {
    while (next < breaks.size() && breaks[next] <= start) ++next;
    std::int32_t end = -1;
    for (std::size_t k = next; k < breaks.size() && fits(start, breaks[k]); ++k) end = breaks[k];
    if (end < 0) {
      const std::int32_t wordEnd = next < breaks.size() ? breaks[next] : content.max();
      for (std::int32_t boundary : clusters) {
        if (boundary <= start) continue;
        if (boundary > wordEnd || (end >= 0 && !fits(start, boundary))) break;
        if (end < 0 || fits(start, boundary)) end = boundary;
      }
    }
    lines.push_back({start, end - start});
    start = end;
  }
  return lines;
}

// The box of a line: its natural height (ascent, descent and leading) kept within the
// paragraph's limits; extra height goes above the text.
void placeVertically(LaidOutLine& placed, float top) {
  const TypographicBounds bounds = placed.line.typographicBounds();
  float height =
      std::max(bounds.ascent + bounds.descent + bounds.leading, placed.style.minimumLineHeight);
  if (placed.style.maximumLineHeight > 0) {
    height = std::min(height, placed.style.maximumLineHeight);
  }
  placed.top = top;
  placed.height = height;
  placed.baseline = top + height - bounds.descent - bounds.leading;
}

float alignedX(const LaidOutLine& placed, float layoutWidth, bool rightToLeft) {
  const Line& line = placed.line;
  const float used = usedWidth(line);
  // Right to left, the trailing white space sits at the line's left end.
  const float lead = rightToLeft ? line.trailingWhitespaceWidth() : 0;
  TextAlignment alignment = placed.style.alignment;
  if (alignment == TextAlignment::Natural || alignment == TextAlignment::Justified) {
    alignment = rightToLeft ? TextAlignment::Right : TextAlignment::Left;
  }
  switch (alignment) {
    case TextAlignment::Right:
      return layoutWidth - used - lead;
    case TextAlignment::Center:
      return (layoutWidth - used) / 2 - lead;
    default:
      return -lead;
  }
}

std::int32_t countStretchableSpaces(std::u16string_view text, TextRange part) {
  std::int32_t end = part.max();
  while (end > part.location && isWhitespace(text[end - 1])) --end;
  return static_cast<std::int32_t>(
      std::count(text.begin() + part.location, text.begin() + end, u' '));
}

struct ParagraphState {
  TextRange content;
  std::int32_t separatorLength = 0;
  bool rightToLeft = false;
  std::shared_ptr<const ShapedText> shaped;
};

}  // namespace

bool isUnlimited(float extent) {
  return !(extent < 1e30f);
}

TextLayout layoutText(std::shared_ptr<const AttributedString> text, TextRange range,
                      std::shared_ptr<TextEngine> engine, const TextLayoutRules& rules,
                      ShapeCache* cache) {
  const LineBuilder builder(text, std::move(engine));
  const std::u16string& string = text->string();
  // With a cache, the whole paragraph from part's start is shaped once, whatever part of it a
  // layout asks for.
  const auto shapeOf = [&](TextRange part) {
    if (!cache) return std::make_shared<const ShapedText>(builder.shape(part));
    auto& entry = cache->paragraphs[part.location];
    if (!entry || entry->range.max() < part.max()) {
      std::int32_t end = part.max();
      while (end < text->length() && LineBuilder::separatorLength(string, end) == 0) ++end;
      entry =
          std::make_shared<const ShapedText>(builder.shape({part.location, end - part.location}));
    }
    return entry;
  };
  const bool limitedWidth = !isUnlimited(rules.width);
  const float width = std::max(0.0f, rules.width);
  const bool drawing = rules.style == TextLayoutRules::Style::StringDrawing;

  TextLayout layout;
  layout.visibleRange = {range.location, 0};
  std::vector<bool> rightToLeft;
  const auto add = [&](Line line, const ParagraphStyle& style, bool paragraphRightToLeft) {
    LaidOutLine placed{std::move(line), 0, 0, 0, 0, style};
    placeVertically(placed, layout.height);
    if (layout.height + placed.height > rules.height + kLayoutTolerance &&
        !(rules.atLeastOneLine && layout.lines.empty())) {
      return false;
    }
    layout.height += placed.height;
    layout.visibleRange.length = placed.line.stringRange().max() - range.location;
    layout.lines.push_back(std::move(placed));
    rightToLeft.push_back(paragraphRightToLeft);
    return true;
  };

  bool textRemains = false;
  ParagraphState last;
  if (rules.singleLine) {
    const ParagraphStyle style = paragraphStyleAt(*text, range.location);
    last.content = range;
    last.shaped = shapeOf(range);
    last.rightToLeft = last.shaped->rightToLeft;
    std::optional<Line> line = builder.line(*last.shaped, range, 0);
    std::optional<TruncationType> type = truncationOf(style.lineBreakMode);
    if (!type && rules.truncateLastVisibleLine) type = TruncationType::End;
    if (limitedWidth && type && usedWidth(*line) > width + kLayoutTolerance) {
      if (auto cut = builder.truncated(*last.shaped, range, 0, width, *type, nullptr)) line = cut;
    }
    add(std::move(*line), style, last.rightToLeft);
  } else {
    for (std::int32_t start = range.location; start < range.max() && !textRemains;) {
      std::int32_t contentEnd = start;
      while (contentEnd < range.max() && LineBuilder::separatorLength(string, contentEnd) == 0) {
        ++contentEnd;
      }
      ParagraphState paragraph;
      paragraph.content = {start, contentEnd - start};
      paragraph.separatorLength =
          std::min(LineBuilder::separatorLength(string, contentEnd), range.max() - contentEnd);
      paragraph.shaped = shapeOf(paragraph.content);
      paragraph.rightToLeft = paragraph.shaped->rightToLeft;
      const ShapedText& shaped = *paragraph.shaped;
      const ParagraphStyle style = paragraphStyleAt(*text, start);
      const LineBreakMode mode = style.lineBreakMode;
      const bool wraps =
          drawing || mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap;
      const std::vector<TextRange> parts = wraps && limitedWidth
                                               ? breakLines(string, shaped, paragraph.content,
                                                            width, mode == LineBreakMode::CharWrap)
                                               : std::vector<TextRange>{paragraph.content};

      for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool lastOfParagraph = i + 1 == parts.size();
        const std::int32_t separator = lastOfParagraph ? paragraph.separatorLength : 0;
        std::optional<Line> line = builder.line(shaped, parts[i], separator);
        const std::optional<TruncationType> type = truncationOf(mode);
        if (!drawing && type && limitedWidth && usedWidth(*line) > width + kLayoutTolerance) {
          if (auto cut = builder.truncated(shaped, parts[i], separator, width, *type, nullptr)) {
            line = cut;
          }
        } else if (style.alignment == TextAlignment::Justified && limitedWidth &&
                   !lastOfParagraph) {
          const std::int32_t spaces = countStretchableSpaces(string, parts[i]);
          if (spaces > 0) {
            line = builder.line(shaped, parts[i], separator, (width - usedWidth(*line)) / spaces);
          }
        }
        if (!add(std::move(*line), style, paragraph.rightToLeft)) {
          textRemains = true;
          break;
        }
        last = paragraph;
      }
      start = contentEnd + paragraph.separatorLength;
    }
  }

  // Cut the last line shown when text remains below it.
  if (drawing && textRemains && !layout.lines.empty() && limitedWidth) {
    LaidOutLine& placed = layout.lines.back();
    std::optional<TruncationType> type = truncationOf(placed.style.lineBreakMode);
    if (!type && rules.truncateLastVisibleLine) type = TruncationType::End;
    const TextRange rest{placed.line.stringRange().location,
                         last.content.max() - placed.line.stringRange().location};
    if (type && last.shaped &&
        last.shaped->widthWithoutTrailingWhitespace(string, rest) > width + kLayoutTolerance) {
      if (auto cut =
              builder.truncated(*last.shaped, rest, last.separatorLength, width, *type, nullptr)) {
        layout.height -= placed.height;
        placed.line = std::move(*cut);
        placeVertically(placed, placed.top);
        layout.height += placed.height;
      }
    }
  }

  for (const LaidOutLine& placed : layout.lines) {
    layout.width = std::max(layout.width, usedWidth(placed.line));
  }
  const float layoutWidth = limitedWidth ? width : layout.width;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    layout.lines[i].x = alignedX(layout.lines[i], layoutWidth, rightToLeft[i]);
  }
  return layout;
}

}  // namespace platform
