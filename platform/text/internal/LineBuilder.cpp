/*
 * Shapes a range of attributed text once, then cuts lines out of the result. shape produces glyph
 * runs in logical order, split by attributes, with an advance for each UTF-16 unit and their
 * running sums; line copies the runs inside a part, puts them in visual order and lets finish set
 * positions and metrics. truncated measures possible cuts on the shaped text, then shapes the
 * shortened string with a second builder and maps its indexes back. Glyph clusters and run ranges
 * are indexes into the whole text, so a ShapedText must be used with the builder of the same text.
 */
#include "LineBuilder.h"

#include <algorithm>
#include <climits>

#include "TextBreaks.h"
#include "TextLayoutConstants.h"

namespace platform {
namespace {

bool isSeparator(char16_t unit) {
  switch (unit) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
      return true;
    default:
      return false;
  }
}

Font fontOf(const TextAttributes& attributes) {
  const Font* font = attributes.get<Font>(kFontAttributeName);
  return font ? *font : Font::defaultFont();
}

std::shared_ptr<const RunDelegate> delegateOf(const TextAttributes& attributes) {
  const auto* delegate =
      attributes.get<std::shared_ptr<const RunDelegate>>(kRunDelegateAttributeName);
  return delegate ? *delegate : nullptr;
}

std::vector<WritingDirection> directionsOf(const TextAttributes& attributes) {
  const auto* directions =
      attributes.get<std::vector<WritingDirection>>(kWritingDirectionAttributeName);
  return directions ? *directions : std::vector<WritingDirection>();
}

// Only these three properties affect shaping. Stretches that differ in colour or kerning alone are
// shaped together and are separated afterwards by splitAtAttributeChanges.
bool shapeAlike(const TextEngine::Span& a, const TextEngine::Span& b) {
  return a.font == b.font && a.runDelegate == b.runDelegate &&
         a.writingDirection == b.writingDirection;
}

std::vector<ShapedGlyph> glyphsWithin(const std::vector<ShapedGlyph>& glyphs, TextRange range) {
  std::vector<ShapedGlyph> result;
  for (const ShapedGlyph& glyph : glyphs) {
    // Selecting by cluster keeps the glyph order and gives each glyph to one piece only: the one
    // that holds its cluster index.
    if (range.contains(glyph.cluster)) result.push_back(glyph);
  }
  return result;
}

// Reverses runs from the highest level down to the lowest odd one (rule L2 of the
// bidirectional algorithm), turning logical order into visual order.
void reorderVisually(std::vector<GlyphRun>& runs) {
  std::int32_t highest = 0;
  // Stays above any level when no run is odd, so the loop below does not run and purely
  // left-to-right text keeps its order.
  std::int32_t lowestOdd = INT_MAX;
  for (const GlyphRun& run : runs) {
    const std::int32_t level = run.shapedRun().bidiLevel;
    highest = std::max(highest, level);
    if (level % 2 == 1) lowestOdd = std::min(lowestOdd, level);
  }
  const auto levelAt = [&](std::size_t i) { return runs[i].shapedRun().bidiLevel; };
  // Runs A B C D with levels 0, 1, 2, 1: level 2 reverses C alone, level 1 reverses B C D, which
  // gives A D C B.
  for (std::int32_t level = highest; level >= lowestOdd; --level) {
    for (std::size_t i = 0; i < runs.size();) {
      if (levelAt(i) < level) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < runs.size() && levelAt(end) >= level) ++end;
      std::reverse(runs.begin() + i, runs.begin() + end);
      i = end;
    }
  }
}

// The start of the white space (and separators) at the end of range.
std::int32_t trailingWhitespaceStart(std::u16string_view text, TextRange range) {
  // When the range is all white space this walks back to its location, so the content before it is
  // empty.
  std::int32_t start = range.max();
  while (start > range.location &&
         (isWhitespace(text[start - 1]) || isSeparator(text[start - 1]))) {
    --start;
  }
  return start;
}

}  // namespace

float ShapedText::widthWithoutTrailingWhitespace(std::u16string_view text, TextRange part) const {
  const std::int32_t end = trailingWhitespaceStart(text, part);
  return width({part.location, end - part.location});
}

LineBuilder::LineBuilder(std::shared_ptr<const AttributedString> text,
                         std::shared_ptr<TextEngine> engine)
    : text_(std::move(text)), engine_(std::move(engine)) {}

// Returns 0 at the end of the text or on an ordinary character, and 2 for a carriage return
// followed by a line feed, so that the pair ends one line and not two.
std::int32_t LineBuilder::separatorLength(std::u16string_view text, std::int32_t index) {
  if (index >= static_cast<std::int32_t>(text.size()) || !isSeparator(text[index])) return 0;
  if (text[index] == u'\r' && index + 1 < static_cast<std::int32_t>(text.size()) &&
      text[index + 1] == u'\n') {
    return 2;
  }
  return 1;
}

ShapedText LineBuilder::shape(TextRange range, std::optional<bool> rightToLeft) const {
  const std::u16string& string = text_->string();
  ShapedText result;
  result.range = range;
  // A caller can impose the direction; truncated does so to keep that of the uncut text, which the
  // shortened string alone might not suggest.
  result.rightToLeft = rightToLeft.value_or(isRightToLeftParagraph(string, range));
  // One slot for each code unit. Units that no glyph names as its cluster, such as separators or
  // the second half of a surrogate pair, stay at 0.
  result.advances.assign(range.length, 0);

  // Each stretch between separators shapes on its own; separators get no glyphs.
  std::vector<ShapedRun> runs;
  for (std::int32_t start = range.location; start < range.max();) {
    std::int32_t end = start;
    while (end < range.max() && !isSeparator(string[end])) ++end;
    if (end > start) {
      TextEngine::ShapingRequest request{string, {start, end - start}, {}, result.rightToLeft};
      text_->enumerateAttributesInRange(
          request.range, [&](const TextAttributes& attributes, TextRange piece, bool&) {
            TextEngine::Span span{piece, fontOf(attributes), delegateOf(attributes),
                                  directionsOf(attributes)};
            // Neighbouring pieces that shape alike become one span, so an attribute change that
            // does not matter to shaping does not break the text up for the engine.
            if (!request.spans.empty() && shapeAlike(request.spans.back(), span)) {
              request.spans.back().range.length += piece.length;
            } else {
              request.spans.push_back(std::move(span));
            }
          });
      std::vector<ShapedRun> shaped = engine_->shape(request);
      // The engine may return runs in any order, while later steps need logical order: line starts
      // from it and reorderVisually turns it into visual order.
      std::sort(shaped.begin(), shaped.end(), [](const ShapedRun& a, const ShapedRun& b) {
        return a.range.location < b.range.location;
      });
      for (ShapedRun& run : shaped) runs.push_back(std::move(run));
    }
    // Steps over the separator. At the end of the range there may be none, and the minimum of 1
    // then just ends the loop.
    end += std::max(1, separatorLength(string, end));
    start = end;
  }
  result.runs = splitAtAttributeChanges(std::move(runs));
  // Must come before the advances are summed, or kerning and delegate widths would be missing from
  // every measurement made on the result.
  applyKernAndDelegates(result.runs);
  for (const GlyphRun& run : result.runs) {
    for (const ShapedGlyph& glyph : run.shapedRun().glyphs) {
      if (range.contains(glyph.cluster)) {
        // Adds up, because several glyphs can share a cluster, as a letter and its mark may.
        result.advances[glyph.cluster - range.location] += glyph.advance;
      }
    }
  }
  // Running sums with a leading 0: advances 5, 0, 7 give offsets 0, 5, 5, 12, so the last two
  // units measure 12 - 5 = 7 without a loop.
  result.offsets.resize(result.advances.size() + 1, 0);
  for (std::size_t i = 0; i < result.advances.size(); ++i) {
    result.offsets[i + 1] = result.offsets[i] + result.advances[i];
  }
  return result;
}

std::vector<GlyphRun> LineBuilder::splitAtAttributeChanges(std::vector<ShapedRun> runs) const {
  std::vector<GlyphRun> result;
  result.reserve(runs.size());
  for (ShapedRun& run : runs) {
    if (run.range.length == 0) continue;
    text_->enumerateAttributesInRange(
        run.range, [&](const TextAttributes& attributes, TextRange piece, bool&) {
          ShapedRun part;
          // A piece as large as the run is its only one, so the run can be moved; otherwise it is
          // copied, as further pieces still need its glyphs.
          if (piece == run.range) {
            part = std::move(run);
          } else {
            part = run;
            part.range = piece;
            part.glyphs = glyphsWithin(run.glyphs, piece);
          }
          result.push_back(GlyphRun(std::move(part), attributes));
        });
  }
  return result;
}

// Relies on splitAtAttributeChanges having run first, so that one set of attributes holds for the
// whole run.
void LineBuilder::applyKernAndDelegates(std::vector<GlyphRun>& runs) const {
  for (GlyphRun& run : runs) {
    ShapedRun& shaped = run.shaped_;
    if (const std::shared_ptr<const RunDelegate> delegate = delegateOf(run.attributes_)) {
      // The characters become one box of the delegate's size that draws nothing.
      shaped.ascent = delegate->ascent();
      shaped.descent = delegate->descent();
      shaped.leading = 0;
      // The width below needs a glyph to carry it, even if the engine returned none.
      if (shaped.glyphs.empty())
        shaped.glyphs.push_back({0, 0, 0, 0, shaped.range.location, false});
      for (ShapedGlyph& glyph : shaped.glyphs) {
        glyph.advance = 0;
        glyph.xOffset = 0;
        glyph.yOffset = 0;
        glyph.drawn = false;
      }
      // The first glyph takes the full width and the others stay at 0, so the run is as wide as
      // the box however many characters it covers. Kerning is skipped for it.
      shaped.glyphs.front().advance = delegate->width();
      continue;
    }
    const float* kern = run.attributes_.get<float>(kKernAttributeName);
    if (!kern || *kern == 0) continue;
    // Kerning follows every character: the last glyph of each cluster takes it.
    auto& glyphs = shaped.glyphs;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      // Glyphs of one cluster stand next to each other, so a change of cluster marks its last
      // glyph. A letter and a mark sharing a cluster get the kerning once, after the mark.
      if (i + 1 == glyphs.size() || glyphs[i + 1].cluster != glyphs[i].cluster) {
        glyphs[i].advance += *kern;
      }
    }
  }
}

// Works on copies, so the same ShapedText can serve many lines. The separator is counted in the
// line's range but brings no glyphs.
Line LineBuilder::line(const ShapedText& shaped, TextRange part, std::int32_t separatorLength,
                       float extraPerSpace) const {
  const std::u16string& string = text_->string();
  Line line;
  line.engine_ = engine_;
  line.text_ = text_;
  line.range_ = {part.location, part.length + separatorLength};
  line.rightToLeft_ = shaped.rightToLeft;
  // Spaces from here on are not stretched, as widening them would push no visible text. With 2
  // extra points per space, three inner spaces and one trailing space widen the line by 6.
  const std::int32_t stretchEnd = trailingWhitespaceStart(string, part);
  for (const GlyphRun& run : shaped.runs) {
    const TextRange piece = run.stringRange().intersection(part);
    if (piece.length == 0) continue;
    GlyphRun copy = run;
    // A run that crosses the edge of the part is narrowed to the shared piece, keeping its metrics
    // and level.
    if (!(piece == run.stringRange())) {
      copy.shaped_.range = piece;
      copy.shaped_.glyphs = glyphsWithin(run.shapedRun().glyphs, piece);
    }
    if (extraPerSpace != 0) {
      for (ShapedGlyph& glyph : copy.shaped_.glyphs) {
        if (glyph.cluster < stretchEnd && string[glyph.cluster] == u' ')
          glyph.advance += extraPerSpace;
      }
    }
    line.runs_.push_back(std::move(copy));
  }
  // Has to precede finish, which hands out x positions in the order the runs then have.
  reorderVisually(line.runs_);
  finish(line, part);
  return line;
}

Line LineBuilder::singleLine(TextRange range, std::optional<bool> rightToLeft) const {
  const ShapedText shaped = shape(range, rightToLeft);
  return line(shaped, range, 0);
}

// Lays the runs side by side from x = 0 and takes the largest ascent, descent and leading among
// them, so one tall run sets the height of the line.
void LineBuilder::finish(Line& line, TextRange content) const {
  float x = 0;
  TypographicBounds bounds;
  for (GlyphRun& run : line.runs_) {
    run.x_ = x;
    x += run.shaped_.width();
    bounds.ascent = std::max(bounds.ascent, run.shaped_.ascent);
    bounds.descent = std::max(bounds.descent, run.shaped_.descent);
    bounds.leading = std::max(bounds.leading, run.shaped_.leading);
  }
  if (line.runs_.empty()) {
    // An empty line (a lone separator) is as tall as the font where it stands.
    const std::int32_t at = line.range_.location;
    // At the end of the text no character stands here, so the last one lends its font; an empty
    // text uses the default font.
    const Font font = at < text_->length() ? fontOf(text_->attributesAtIndex(at))
                      : text_->empty()     ? Font::defaultFont()
                                           : fontOf(text_->attributesAtIndex(text_->length() - 1));
    const FontMetrics metrics = engine_->metrics(font);
    bounds.ascent = metrics.ascender;
    // The sign is turned because bounds count the descent as positive below the baseline.
    bounds.descent = -metrics.descender;
    bounds.leading = metrics.leading;
  }
  bounds.width = x;
  line.bounds_ = bounds;

  const TextRange trailing{trailingWhitespaceStart(text_->string(), content), 0};
  float trailingWidth = 0;
  for (const GlyphRun& run : line.runs_) {
    for (const ShapedGlyph& glyph : run.shaped_.glyphs) {
      // Picks the trailing spaces by text index and not by position, since in right-to-left text
      // they can lie at the left of the line.
      if (glyph.cluster >= trailing.location && glyph.cluster < content.max()) {
        trailingWidth += glyph.advance;
      }
    }
  }
  line.trailingWhitespaceWidth_ = trailingWidth;
}

// Returns nothing when not even the token fits the width, leaving the caller to decide what to
// show. Otherwise the line covers the whole content and separator, although part of it is hidden
// behind the token.
std::optional<Line> LineBuilder::truncated(const ShapedText& shaped, TextRange content,
                                           std::int32_t separatorLength, float width,
                                           TruncationType type,
                                           const AttributedString* token) const {
  if (content.length == 0) return line(shaped, content, separatorLength);
  std::vector<std::int32_t> boundaries = graphemeBoundaries(text_->string(), content);
  // Adds the start as a candidate cut, so that keeping no text before the token is possible.
  // Cutting at grapheme boundaries keeps an accent with its letter.
  boundaries.insert(boundaries.begin(), content.location);
  const std::int32_t start = content.location;
  const std::int32_t end = content.max();
  const auto widthOf = [&](std::int32_t from, std::int32_t to) {
    return shaped.width({from, to - from});
  };

  // The default token takes its attributes from a character near the cut: the last for End, the
  // first for Start, the middle one for Middle. Content at 10 with length 5 gives 14, 10 or 12.
  std::int32_t cutAt = end - 1;
  if (type == TruncationType::Start) cutAt = start;
  if (type == TruncationType::Middle) cutAt = start + content.length / 2;
  const AttributedString tokenText =
      token ? *token : AttributedString(std::u16string(u"\u2026"), text_->attributesAtIndex(cutAt));
  // The token is shaped as a text of its own, since its indexes have nothing to do with this text.
  const LineBuilder tokenBuilder(std::make_shared<const AttributedString>(tokenText), engine_);
  const float tokenWidth = tokenBuilder.singleLine({0, tokenText.length()}).bounds_.width;
  if (tokenWidth > width + kLayoutTolerance) return std::nullopt;
  const float available = width - tokenWidth;

  // The last boundary whose prefix fits, and the first whose suffix fits.
  const auto lastFitting = [&](float room) {
    // Stays at the start if no longer prefix fits.
    std::int32_t best = start;
    for (std::int32_t boundary : boundaries) {
      if (widthOf(start, boundary) > room + kLayoutTolerance) break;
      best = boundary;
    }
    return best;
  };
  const auto firstFitting = [&](std::int32_t from, float room) {
    for (std::int32_t boundary : boundaries) {
      // Boundaries rise, so the first suffix that fits is also the longest.
      if (boundary >= from && widthOf(boundary, end) <= room + kLayoutTolerance) return boundary;
    }
    return end;
  };
  // These values keep nothing on either side; each mode moves only the ends it needs.
  std::int32_t keepUntil = start;
  std::int32_t resumeAt = end;
  switch (type) {
    case TruncationType::End:
      keepUntil = lastFitting(available);
      break;
    case TruncationType::Start:
      resumeAt = firstFitting(start, available);
      break;
    case TruncationType::Middle:
      keepUntil = lastFitting(available / 2);
      // The tail gets whatever the head left unused. With 90 points available, a head of 42 leaves
      // 48 for the tail. Searching from keepUntil prevents the two parts from overlapping.
      resumeAt = firstFitting(keepUntil, available - widthOf(start, keepUntil));
      break;
  }

  AttributedString composite = text_->attributedSubstringFromRange({start, keepUntil - start});
  composite.appendAttributedString(tokenText);
  composite.appendAttributedString(text_->attributedSubstringFromRange({resumeAt, end - resumeAt}));
  // The pieces are shaped again together, because glyphs at the joins may depend on their new
  // neighbours.
  const LineBuilder compositeBuilder(std::make_shared<const AttributedString>(composite), engine_);
  Line result = compositeBuilder.singleLine({0, composite.length()}, shaped.rightToLeft);

  // Back to this text's indexes: the token stands for the characters it replaces.
  const std::int32_t kept = keepUntil - start;
  const std::int32_t tokenEnd = kept + tokenText.length();
  // With start 10, keepUntil 15, resumeAt 27 and a token of one unit, index 3 maps to 13, the
  // token at 5 to 15 and index 6 to 27. The token's run then covers {15, 12}, so an index in the
  // hidden text still finds a run.
  const auto original = [&](std::int32_t index) {
    if (index < kept) return start + index;
    if (index < tokenEnd) return keepUntil;
    return resumeAt + (index - tokenEnd);
  };
  for (GlyphRun& run : result.runs_) {
    const TextRange range = run.shaped_.range;
    const std::int32_t first = original(range.location);
    run.shaped_.range = {first, original(range.max()) - first};
    // Clusters need the same mapping as the ranges, or glyphs would point outside their run.
    for (ShapedGlyph& glyph : run.shaped_.glyphs) glyph.cluster = original(glyph.cluster);
  }
  // Replaces the composite string, which the mapped indexes no longer refer to.
  result.text_ = text_;
  result.range_ = {content.location, content.length + separatorLength};
  return result;
}

}  // namespace platform
