/*
 * Keeps an ordered list of segments and one selected index, draws them in a row and turns the end
 * of a touch into a selection. segmentWidths is the one source of horizontal geometry: drawRect
 * and segmentAtPoint both add up its result from the left edge, so what is drawn and what is hit
 * agree. Inserting and removing segments move the selected index along with its segment.
 * Value-changed is sent from endTrackingWithTouch alone; changes made by calls only ask for a
 * redraw.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "internal/ControlDrawing.h"
#include "platform/core/Assert.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/text/StringDrawing.h"

namespace platform {

namespace {

constexpr float kCornerRadius = 4;
constexpr float kSegmentedDisabledAlpha = 0.4f;

Font segmentFont() {
  return Font::systemFont(13);
}

}  // namespace

const SegmentedControlClass& SegmentedControlClass::shared() {
  static const SegmentedControlClass metadata;
  return metadata;
}

SegmentedControl::Segment& SegmentedControl::segment(std::int32_t index) {
  // The index must name an existing segment; the count itself is already out of range. The
  // accessors that go through here share this precondition.
  PLATFORM_ASSERT(index >= 0 && index < numberOfSegments(), "segment index out of range");
  return segments_[static_cast<std::size_t>(index)];
}

const SegmentedControl::Segment& SegmentedControl::segment(std::int32_t index) const {
  PLATFORM_ASSERT(index >= 0 && index < numberOfSegments(), "segment index out of range");
  return segments_[static_cast<std::size_t>(index)];
}

void SegmentedControl::insert(Segment segment, std::int32_t index) {
  // Clamped instead of asserted: with three segments, index 10 appends at 3 and index -2 inserts
  // at 0.
  const auto at = std::clamp(index, 0, numberOfSegments());
  segments_.insert(segments_.begin() + at, std::move(segment));
  // A selected segment at or after the insertion point has moved one to the right. With 1
  // selected, inserting at 1 makes it 2, still the same segment.
  if (selected_ != kNoSegment && selected_ >= at) ++selected_;
  setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, std::int32_t index) {
  // The members left out take their defaults: the new segment is enabled and has width 0, an equal
  // share.
  insert({std::move(title), nullptr}, index);
}

void SegmentedControl::insertSegmentWithImage(std::shared_ptr<const Image> image,
                                              std::int32_t index) {
  insert({std::nullopt, std::move(image)}, index);
}

void SegmentedControl::removeSegment(std::int32_t index) {
  // Called only for its range check, since erasing at a bad position would be undefined behaviour.
  segment(index);
  segments_.erase(segments_.begin() + index);
  // Removing the selected segment leaves nothing selected, not a neighbour. With 2 selected,
  // removing 0 makes it 1 and removing 3 leaves it at 2.
  if (selected_ == index) {
    selected_ = kNoSegment;
  } else if (selected_ > index) {
    --selected_;
  }
  setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = kNoSegment;
  setNeedsDisplay();
}

std::optional<std::string> SegmentedControl::titleForSegment(std::int32_t index) const {
  return segment(index).title;
}

void SegmentedControl::setTitle(std::string title, std::int32_t index) {
  auto& s = segment(index);
  s.title = std::move(title);
  // A segment shows a title or an image, not both. drawSegmentContent looks at the image first, so
  // one left here would hide the new title.
  s.image.reset();
  setNeedsDisplay();
}

std::shared_ptr<const Image> SegmentedControl::imageForSegment(std::int32_t index) const {
  return segment(index).image;
}

void SegmentedControl::setImage(std::shared_ptr<const Image> image, std::int32_t index) {
  auto& s = segment(index);
  s.image = std::move(image);
  s.title.reset();
  setNeedsDisplay();
}

bool SegmentedControl::isEnabledForSegment(std::int32_t index) const {
  return segment(index).enabled;
}

void SegmentedControl::setEnabled(bool enabled, std::int32_t index) {
  // Disabling blocks selection by touch only: a selected segment stays selected, and
  // setSelectedSegmentIndex can still choose a disabled one.
  segment(index).enabled = enabled;
  setNeedsDisplay();
}

float SegmentedControl::widthForSegment(std::int32_t index) const {
  return segment(index).width;
}

void SegmentedControl::setWidth(float width, std::int32_t index) {
  // A negative width becomes 0 and so means an equal share.
  segment(index).width = std::max(0.0f, width);
  setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(std::int32_t index) {
  // An index out of range clears the selection, where the other index-taking setters assert.
  selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
  setNeedsDisplay();
}

std::vector<float> SegmentedControl::segmentWidths() const {
  // Fixed widths are added up and the rest is split among the segments of width 0. In 320 points,
  // widths of 120, 0 and 0 give a share of (320 - 120) / 2 = 100.
  float fixed = 0;
  int flexible = 0;
  for (const auto& s : segments_) {
    fixed += s.width;
    if (s.width == 0) ++flexible;
  }
  // Fixed widths wider than the control leave a share of 0, not a negative one. Without flexible
  // segments there is nothing to divide by, and the row may end short of the right edge.
  const float share = flexible ? std::max(0.0f, bounds().width() - fixed) / flexible : 0;
  std::vector<float> widths;
  for (const auto& s : segments_) widths.push_back(s.width > 0 ? s.width : share);
  return widths;
}

std::int32_t SegmentedControl::segmentAtPoint(Point point) const {
  const Rect b = bounds();
  if (point.y < b.minY() || point.y >= b.maxY()) return kNoSegment;
  float x = b.minX();
  const auto widths = segmentWidths();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    // Half-open ranges: a point exactly on a border belongs to the segment on its right, so no
    // point matches two.
    if (point.x >= x && point.x < x + widths[i]) return static_cast<std::int32_t>(i);
    x += widths[i];
  }
  return kNoSegment;
}

Size SegmentedControl::sizeThatFits(Size size) const {
  return {size.width, 29};
}

void SegmentedControl::drawSegmentContent(GraphicsContext& context, const Segment& segment,
                                          const Rect& rect, bool selected) const {
  const bool enabled = segment.enabled;
  // An image is centred at its own size, without scaling, and takes precedence over a title.
  if (segment.image) {
    const Size size = segment.image->size();
    segment.image->drawInRect(
        context,
        {rect.midX() - size.width / 2, rect.midY() - size.height / 2, size.width, size.height},
        BlendMode::Normal, enabled ? 1 : kSegmentedDisabledAlpha);
    return;
  }
  if (!segment.title) return;
  const Font font = segmentFont();
  // Selected is tested before enabled: the title lies on a fill of the tint colour there and would
  // vanish if drawn in the tint.
  const Color color = selected  ? Color::white(1)
                      : enabled ? controlTintColor()
                                : controlTintColor().withAlpha(kSegmentedDisabledAlpha);
  drawInRect(
      context, *segment.title,
      {rect.minX() + 4, rect.midY() - font.lineHeight() / 2, rect.width() - 8, font.lineHeight()},
      font, LineBreakMode::TruncateTail, TextAlignment::Center, color);
}

void SegmentedControl::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  const Rect b = bounds();
  context->setAlpha(isEnabled() ? 1 : kSegmentedDisabledAlpha);
  Path outline;
  // Inset by half the line width, so that the 1-point outline falls wholly inside the bounds.
  outline.addRoundedRect(b.insetBy(0.5f, 0.5f), kCornerRadius);
  const auto widths = segmentWidths();
  float x = b.minX();
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const Rect rect{x, b.minY(), widths[i], b.height()};
    const bool selected = static_cast<std::int32_t>(i) == selected_;
    if (selected) {
      // The fill is clipped to the outline so that the end segments follow the rounded corners.
      // Saving and restoring keeps the clip away from the dividers and contents drawn next.
      context->saveGState();
      context->addPath(outline);
      context->clip();
      context->setFillColor(controlTintColor());
      context->fillRect(rect);
      context->restoreGState();
    }
    // The divider is centred on the border with the previous segment; starting at 1 gives one
    // fewer divider than segments.
    if (i > 0) {
      context->setFillColor(controlTintColor());
      context->fillRect({x - 0.5f, b.minY(), 1, b.height()});
    }
    drawSegmentContent(*context, segments_[i], rect, selected);
    x += widths[i];
  }
  // The outline is stroked last, over the edges of the fill and the ends of the dividers.
  context->setStrokeColor(controlTintColor());
  context->setLineWidth(1);
  context->addPath(outline);
  context->strokePath();
}

void SegmentedControl::endTrackingWithTouch(const Touch* touch, const Event* /*event*/) {
  if (!touch) return;
  // The place where the touch lifts decides, not where it began; lifting outside the segments
  // changes nothing.
  const auto index = segmentAtPoint(touch->locationInView(this));
  if (index == kNoSegment || !segment(index).enabled) return;
  // The index is set only while the actions run, so that handlers can read which segment was
  // tapped, and is cleared afterwards.
  if (momentary_) {
    selected_ = index;
    sendActionsForControlEvents(ControlEventValueChanged);
    selected_ = kNoSegment;
    return;
  }
  // Lifting on the segment already selected is no change and sends nothing.
  if (index == selected_) return;
  // Stored before sending, so that a handler reading selectedSegmentIndex gets the new one.
  selected_ = index;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace platform
