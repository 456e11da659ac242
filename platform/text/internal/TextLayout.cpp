#include "TextLayout.h"

#include <algorithm>
#include <cmath>

#include "LineBuilder.h"
#include "TextBreaks.h"
#include "TextLayoutConstants.h"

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
  std::shared_ptr<const ShapedText> shaped;
};

// One layout: paragraphs into lines, lines stacked until the height runs out, the last one cut
// when the rules ask for it, then every line aligned.
class Layouter {
 public:
  Layouter(std::shared_ptr<const AttributedString> text, TextRange range,
           std::shared_ptr<TextEngine> engine, const TextLayoutRules& rules, ShapeCache* cache)
      : text_(*text),
        string_(text->string()),
        range_(range),
        builder_(std::move(text), std::move(engine)),
        rules_(rules),
        cache_(cache),
        limitedWidth_(!isUnlimited(rules.width)),
        width_(std::max(0.0f, rules.width)),
        drawing_(rules.style == TextLayoutRules::Style::StringDrawing) {
    layout_.visibleRange = {range.location, 0};
  }

  TextLayout run() {
    if (rules_.singleLine) {
      layOutSingleLine();
    } else {
      for (std::int32_t start = range_.location; start < range_.max();) {
        std::int32_t end = start;
        while (end < range_.max() && LineBuilder::separatorLength(string_, end) == 0) ++end;
        const std::int32_t separator =
            std::min(LineBuilder::separatorLength(string_, end), range_.max() - end);
        if (!layOutParagraph({start, end - start}, separator)) {
          cutLastVisibleLine();
          break;
        }
        start = end + separator;
      }
    }
    align();
    return std::move(layout_);
  }

 private:
  // With a cache, the whole paragraph from part's start is shaped once, whatever part of it a
  // layout asks for.
  std::shared_ptr<const ShapedText> shapeOf(TextRange part) {
    if (!cache_) return std::make_shared<const ShapedText>(builder_.shape(part));
    auto& entry = cache_->paragraphs[part.location];
    if (!entry || entry->range.max() < part.max()) {
      std::int32_t end = part.max();
      while (end < text_.length() && LineBuilder::separatorLength(string_, end) == 0) ++end;
      entry =
          std::make_shared<const ShapedText>(builder_.shape({part.location, end - part.location}));
    }
    return entry;
  }

  // Places the line below the others; false when it does not fit in the height.
  bool add(Line line, const ParagraphStyle& style) {
    LaidOutLine placed{std::move(line), 0, 0, 0, 0, style};
    placeVertically(placed, layout_.height);
    if (layout_.height + placed.height > rules_.height + kLayoutTolerance &&
        !(rules_.atLeastOneLine && layout_.lines.empty())) {
      return false;
    }
    layout_.height += placed.height;
    layout_.visibleRange.length = placed.line.stringRange().max() - range_.location;
    layout_.lines.push_back(std::move(placed));
    rightToLeft_.push_back(current_.shaped->rightToLeft);
    lastShown_ = current_;
    return true;
  }

  std::optional<TruncationType> drawingTruncation(LineBreakMode mode) const {
    const std::optional<TruncationType> type = truncationOf(mode);
    if (!type && rules_.truncateLastVisibleLine) return TruncationType::End;
    return type;
  }

  void layOutSingleLine() {
    const ParagraphStyle style = paragraphStyleAt(text_, range_.location);
    current_ = {range_, 0, shapeOf(range_)};
    Line line = builder_.line(*current_.shaped, range_, 0);
    const std::optional<TruncationType> type = drawingTruncation(style.lineBreakMode);
    if (limitedWidth_ && type && usedWidth(line) > width_ + kLayoutTolerance) {
      if (auto cut = builder_.truncated(*current_.shaped, range_, 0, width_, *type, nullptr)) {
        line = std::move(*cut);
      }
    }
    add(std::move(line), style);
  }

  // False when a line did not fit in the height.
  bool layOutParagraph(TextRange content, std::int32_t separatorLength) {
    current_ = {content, separatorLength, shapeOf(content)};
    const ShapedText& shaped = *current_.shaped;
    const ParagraphStyle style = paragraphStyleAt(text_, content.location);
    const LineBreakMode mode = style.lineBreakMode;
    const bool wraps =
        drawing_ || mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap;
    const std::vector<TextRange> parts =
        wraps && limitedWidth_
            ? breakLines(string_, shaped, content, width_, mode == LineBreakMode::CharWrap)
            : std::vector<TextRange>{content};
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const bool lastOfParagraph = i + 1 == parts.size();
      const std::int32_t separator = lastOfParagraph ? separatorLength : 0;
      if (!add(lineOf(shaped, parts[i], separator, style, lastOfParagraph), style)) return false;
    }
    return true;
  }

  // The line of part as the paragraph's style wants it: cut (in a frame) or justified.
  Line lineOf(const ShapedText& shaped, TextRange part, std::int32_t separator,
              const ParagraphStyle& style, bool lastOfParagraph) const {
    Line line = builder_.line(shaped, part, separator);
    const std::optional<TruncationType> type = truncationOf(style.lineBreakMode);
    if (!drawing_ && type && limitedWidth_ && usedWidth(line) > width_ + kLayoutTolerance) {
      if (auto cut = builder_.truncated(shaped, part, separator, width_, *type, nullptr)) {
        return std::move(*cut);
      }
    } else if (style.alignment == TextAlignment::Justified && limitedWidth_ && !lastOfParagraph) {
      const std::int32_t spaces = countStretchableSpaces(string_, part);
      if (spaces > 0) {
        return builder_.line(shaped, part, separator, (width_ - usedWidth(line)) / spaces);
      }
    }
    return line;
  }

  // When text remains below the last line drawn, that line shows the rest of its paragraph
  // cut to the width.
  void cutLastVisibleLine() {
    if (!drawing_ || !limitedWidth_ || layout_.lines.empty()) return;
    LaidOutLine& placed = layout_.lines.back();
    const std::optional<TruncationType> type = drawingTruncation(placed.style.lineBreakMode);
    const std::int32_t start = placed.line.stringRange().location;
    const TextRange rest{start, lastShown_.content.max() - start};
    if (!type || lastShown_.shaped->widthWithoutTrailingWhitespace(string_, rest) <=
                     width_ + kLayoutTolerance) {
      return;
    }
    if (auto cut = builder_.truncated(*lastShown_.shaped, rest, lastShown_.separatorLength, width_,
                                      *type, nullptr)) {
      layout_.height -= placed.height;
      placed.line = std::move(*cut);
      placeVertically(placed, placed.top);
      layout_.height += placed.height;
    }
  }

  // Without a width, lines align within the widest.
  void align() {
    for (const LaidOutLine& placed : layout_.lines) {
      layout_.width = std::max(layout_.width, usedWidth(placed.line));
    }
    const float layoutWidth = limitedWidth_ ? width_ : layout_.width;
    for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
      layout_.lines[i].x = alignedX(layout_.lines[i], layoutWidth, rightToLeft_[i]);
    }
  }

  const AttributedString& text_;
  const std::u16string& string_;
  TextRange range_;
  LineBuilder builder_;
  const TextLayoutRules& rules_;
  ShapeCache* cache_;
  bool limitedWidth_;
  float width_;
  bool drawing_;
  TextLayout layout_;
  std::vector<bool> rightToLeft_;
  // The paragraph being laid out, and the one of the last line added.
  ParagraphState current_;
  ParagraphState lastShown_;
};

}  // namespace

bool isUnlimited(float extent) {
  return !(extent < 1e30f);
}

TextLayout layoutText(std::shared_ptr<const AttributedString> text, TextRange range,
                      std::shared_ptr<TextEngine> engine, const TextLayoutRules& rules,
                      ShapeCache* cache) {
  return Layouter(std::move(text), range, std::move(engine), rules, cache).run();
}

}  // namespace platform
