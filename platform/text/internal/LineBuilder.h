#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/AttributedString.h"
#include "platform/text/GlyphRun.h"
#include "platform/text/Line.h"
#include "platform/text/TextEngine.h"

namespace platform {

// A stretch of text without separators shaped as one line: runs in logical order, cut where
// the attributes change, with kerning and run delegates applied, and the advance of every
// code unit (a cluster's advance counts on its first unit).
struct ShapedText {
  TextRange range;
  bool rightToLeft = false;
  std::vector<GlyphRun> runs;
  std::vector<float> advances;
  // offsets[i]: the advances of the first i code units added up.
  std::vector<float> offsets;

  float width(TextRange part) const {
    return offsets[part.max() - range.location] - offsets[part.location - range.location];
  }
  // The width of part without the white space at its end.
  float widthWithoutTrailingWhitespace(std::u16string_view text, TextRange part) const;
};

// Makes the lines of one text with one engine: shaping, cutting shaped text into lines,
// truncation.
class LineBuilder {
 public:
  LineBuilder(std::shared_ptr<const AttributedString> text, std::shared_ptr<TextEngine> engine);

  const AttributedString& text() const { return *text_; }

  // The length of the line or paragraph separator at index (2 for CR LF); 0 for none.
  static std::int32_t separatorLength(std::u16string_view text, std::int32_t index);

  // range must hold no separator. The base direction is the paragraph's first strong
  // character's unless given.
  ShapedText shape(TextRange range, std::optional<bool> rightToLeft = std::nullopt) const;
  // The characters part of shaped, followed by separatorLength separator characters; every
  // space but those at the end widens by extraPerSpace (justification).
  Line line(const ShapedText& shaped, TextRange part, std::int32_t separatorLength,
            float extraPerSpace = 0) const;
  // The whole range on one line; separators take no width.
  Line singleLine(TextRange range, std::optional<bool> rightToLeft = std::nullopt) const;
  // The characters content (of shaped, followed by separatorLength separator characters) cut
  // to width with the token (or "…"); none when not even the token fits.
  std::optional<Line> truncated(const ShapedText& shaped, TextRange content,
                                std::int32_t separatorLength, float width, TruncationType type,
                                const AttributedString* token) const;

 private:
  std::vector<GlyphRun> splitAtAttributeChanges(std::vector<ShapedRun> runs) const;
  void applyKernAndDelegates(std::vector<GlyphRun>& runs) const;
  void finish(Line& line, TextRange content) const;

  std::shared_ptr<const AttributedString> text_;
  std::shared_ptr<TextEngine> engine_;
};

}  // namespace platform
