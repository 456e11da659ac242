/*
 * Draws an on/off control from on_ and flips it when a touch ends inside. Touch and program share
 * setOn, which only stores and redraws; the value-changed event is added by endTrackingWithTouch.
 */
#include "platform/ui/Switch.h"

#include "internal/ControlDrawing.h"
#include "platform/gfx/GraphicsContextStack.h"

namespace platform {

namespace {

constexpr float kThumbInset = 2;

Color defaultOnColor() {
  return Color::rgba(0.3f, 0.85f, 0.39f);
}

}  // namespace

const SwitchClass& SwitchClass::shared() {
  static const SwitchClass metadata;
  return metadata;
}

void Switch::setOn(bool on, bool /*animated*/) {
  on_ = on;
  setNeedsDisplay();
}

void Switch::setOnTintColor(std::optional<Color> color) {
  onTintColor_ = std::move(color);
  setNeedsDisplay();
}

void Switch::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  const Rect b = bounds();
  // The track keeps its fixed size at the left edge and is centred vertically: in a height of 44
  // it starts (44 - 31) / 2 = 6.5 down.
  const Rect track{{b.minX(), b.minY() + (b.height() - kSize.height) / 2}, kSize};
  context->setAlpha(isEnabled() ? 1 : kThumbControlDisabledAlpha);
  Path outline;
  // 0.75 is half the 1.5-point outline, so the stroke stays inside the track; the radius shrinks
  // by as much to keep the ends round.
  outline.addRoundedRect(track.insetBy(0.75f, 0.75f), track.height() / 2 - 0.75f);
  context->setFillColor(on_ ? onTintColor_.value_or(defaultOnColor()) : Color::white(1));
  context->addPath(outline);
  context->fillPath();
  if (!on_) {
    context->setStrokeColor(Color::white(0.88f));
    context->setLineWidth(1.5f);
    context->addPath(outline);
    context->strokePath();
  }
  // 31 - 2 * 2 = 27. The thumb's left edge is then 2 from the track's left when off and 51 - 2 -
  // 27 = 22 when on.
  const float diameter = track.height() - 2 * kThumbInset;
  const float x = on_ ? track.maxX() - kThumbInset - diameter : track.minX() + kThumbInset;
  drawControlThumb(*context, {x, track.minY() + kThumbInset, diameter, diameter});
}

void Switch::endTrackingWithTouch(const Touch* /*touch*/, const Event* /*event*/) {
  // Sliding off before lifting leaves the switch unchanged.
  if (!isTouchInside()) return;
  // Flipped before sending, so handlers read the new state.
  setOn(!on_, true);
  sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace platform
