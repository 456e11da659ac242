/*
 * Turns a range of an attributed string into a drawable frame or just a size. Both paths resolve
 * the range first and then run the same layout with the same kind of limits, handing it the one
 * shape cache.
 */
#include "platform/text/Framesetter.h"

#include "internal/TextLayout.h"
#include "platform/core/Assert.h"
#include "platform/core/Format.h"

namespace platform {

// The string is copied, so later changes to the caller's object do not reach the layouts. Copies
// of a framesetter share string, engine and cache.
Framesetter::Framesetter(const AttributedString& string, std::shared_ptr<TextEngine> engine)
    : string_(std::make_shared<const AttributedString>(string)),
      engine_(std::move(engine)),
      cache_(std::make_shared<ShapeCache>()) {}

TextRange Framesetter::resolved(TextRange range) const {
  // The length is compared with what remains after the location, because adding the two could
  // overflow.
  PLATFORM_ASSERT(
      range.location >= 0 && range.length >= 0 && range.location <= string_->length() &&
          range.length <= string_->length() - range.location,
      format("Range %@ out of bounds of a text of length %d", range, string_->length()));
  // In a text of length 10, {4, 0} becomes {4, 6}.
  if (range.length == 0) range.length = string_->length() - range.location;
  return range;
}

Frame Framesetter::createFrame(TextRange range, const Rect& rect) const {
  range = resolved(range);
  const Rect box = rect.standardized();
  TextLayoutRules rules;
  rules.width = box.size.width;
  rules.height = box.size.height;
  const TextLayout layout = layoutText(string_, range, engine_, rules, cache_.get());
  std::vector<Line> lines;
  std::vector<Point> origins;
  lines.reserve(layout.lines.size());
  origins.reserve(layout.lines.size());
  for (const LaidOutLine& placed : layout.lines) {
    lines.push_back(placed.line);
    // Layout measures baselines down from the top, a frame up from the bottom: in a height of 100,
    // a baseline at 12 gives 88.
    origins.push_back({placed.x, box.size.height - placed.baseline});
  }
  return Frame(range, layout.visibleRange, box, std::move(lines), std::move(origins));
}

Size Framesetter::suggestFrameSize(TextRange range, Size constraints, TextRange* fitRange) const {
  range = resolved(range);
  TextLayoutRules rules;
  rules.width = constraints.width;
  rules.height = constraints.height;
  const TextLayout layout = layoutText(string_, range, engine_, rules, cache_.get());
  if (fitRange) *fitRange = layout.visibleRange;
  return {layout.width, layout.height};
}

}  // namespace platform
