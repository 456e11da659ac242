#pragma once

#include <memory>

#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Frame.h"
#include "platform/text/TextEngine.h"
#include "platform/text/TextRange.h"

namespace platform {

struct ShapeCache;

// Lays out an attributed string in rectangles, as the mobile platform's text layout does:
// paragraphs (ended by line or paragraph separators, which belong to the line they end) break
// into lines by their paragraph style's line break mode (words or characters; clipping and
// the truncating modes keep each paragraph on one line, which the latter cut to the width with
// "…"); lines follow each other by their height (ascent + descent + leading of their runs,
// within the paragraph's minimum and maximum line height) and are aligned within the width.
// A width or height of FLT_MAX (or infinity) means no limit. Paragraphs are shaped once per
// framesetter, for all the frames and sizes it makes; a framesetter is used from one thread at
// a time.
class Framesetter {
 public:
  explicit Framesetter(const AttributedString& string,
                       std::shared_ptr<TextEngine> engine = TextEngine::shared());

  const AttributedString& attributedString() const { return *string_; }

  // The lines of range (a length of 0 runs to the end of the string) that fit in rect,
  // whole lines only.
  Frame createFrame(TextRange range, const Rect& rect) const;
  // The size of the lines of range that fit in the constraints: the widest line without its
  // trailing white space, and the lines' heights added up. fitRange, when given, receives
  // the characters of those lines.
  Size suggestFrameSize(TextRange range, Size constraints, TextRange* fitRange = nullptr) const;

 private:
  TextRange resolved(TextRange range) const;

  std::shared_ptr<const AttributedString> string_;
  std::shared_ptr<TextEngine> engine_;
  std::shared_ptr<ShapeCache> cache_;
};

}  // namespace platform
