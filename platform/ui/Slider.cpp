/*
 * Maps touches along the width to a value in the range and draws the track and thumb from that
 * value. Touch callbacks go through moveThumbTo, which stores the value with setValue and either
 * reports at once or leaves changedSinceReport_ set for endTrackingWithTouch. Calls to the setters
 * do not touch that flag and send nothing.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "internal/ControlDrawing.h"
#include "platform/gfx/GraphicsContextStack.h"

namespace platform {

namespace {

constexpr float kTrackHeight = 2;

}  // namespace

const SliderClass& SliderClass::shared() {
  static const SliderClass metadata;
  return metadata;
}

void Slider::setValue(float value, bool /*animated*/) {
  // The upper bound is raised to the minimum because std::clamp is undefined for a reversed range.
  // With minimum 5 and maximum 1 the value becomes 5.
  value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
  setNeedsDisplay();
}

void Slider::setMinimumValue(float minimum) {
  minimum_ = minimum;
  // Clamps the current value again, as the range has moved under it.
  setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
  maximum_ = maximum;
  setValue(value_);
}

void Slider::moveThumbTo(const Touch& touch) {
  // The distance the thumb can travel. At width 223 it is 200, and a touch at x 111.5 gives (111.5
  // - 11.5) / 200 = 0.5, which keeps the thumb's centre under the finger.
  const float track = bounds().width() - kThumbDiameter;
  if (track <= 0) return;
  const float x = touch.locationInView(this).x - bounds().minX() - kThumbDiameter / 2;
  const float fraction = std::clamp(x / track, 0.0f, 1.0f);
  const float before = value_;
  setValue(minimum_ + fraction * (maximum_ - minimum_));
  // Compared after clamping, so dragging on past an end sends nothing more.
  if (value_ == before) return;
  changedSinceReport_ = true;
  if (continuous_) {
    changedSinceReport_ = false;
    sendActionsForControlEvents(ControlEventValueChanged);
  }
}

void Slider::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  const Rect b = bounds();
  context->setAlpha(isEnabled() ? 1 : kThumbControlDisabledAlpha);
  const float span = maximum_ - minimum_;
  // An empty range puts the thumb at the left end instead of dividing by zero.
  const float fraction = span > 0 ? (value_ - minimum_) / span : 0;
  const float thumbX = b.minX() + fraction * std::max(0.0f, b.width() - kThumbDiameter);
  const float split = thumbX + kThumbDiameter / 2;
  const float trackY = b.midY() - kTrackHeight / 2;
  Path minimumTrack;
  minimumTrack.addRoundedRect({b.minX(), trackY, split - b.minX(), kTrackHeight}, 1);
  context->setFillColor(controlTintColor());
  context->addPath(minimumTrack);
  context->fillPath();
  Path maximumTrack;
  maximumTrack.addRoundedRect({split, trackY, b.maxX() - split, kTrackHeight}, 1);
  context->setFillColor(controlTrackColor());
  context->addPath(maximumTrack);
  context->fillPath();
  drawControlThumb(*context,
                   {thumbX, b.midY() - kThumbDiameter / 2, kThumbDiameter, kThumbDiameter});
}

bool Slider::beginTrackingWithTouch(const Touch& touch, const Event& /*event*/) {
  moveThumbTo(touch);
  return true;
}

bool Slider::continueTrackingWithTouch(const Touch& touch, const Event& /*event*/) {
  moveThumbTo(touch);
  return true;
}

void Slider::endTrackingWithTouch(const Touch* /*touch*/, const Event* /*event*/) {
  // Non-continuous sliders report here, once, even if the drag came back to its starting value. A
  // null touch is reported the same way, as the value has already changed.
  if (!changedSinceReport_) return;
  changedSinceReport_ = false;
  sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace platform
