/*
 * Draws a ring of fading spokes and lets a repeating layer rotation turn it, so no redraw is
 * requested while it spins. The style sets the colour and decides the fitting size; changing style
 * or colour asks for a new drawing. The animating flag and the hide-when-stopped flag together
 * decide whether the view is visible: starting shows it, and stopping hides it if the second flag
 * is set.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/MediaTimingFunction.h"

namespace platform {

namespace {

// startAnimating adds the rotation under this key and stopAnimating removes it by the same key, so
// the two must agree.
constexpr const char* kSpinKey = "spin";
constexpr int kSpokes = 12;

Color colorForStyle(ActivityIndicatorViewStyle style) {
  return style == ActivityIndicatorViewStyle::Gray ? Color::white(0.5f) : Color::white(1);
}

}  // namespace

const ActivityIndicatorViewClass& ActivityIndicatorViewClass::shared() {
  static const ActivityIndicatorViewClass metadata;
  return metadata;
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : style_(style), color_(colorForStyle(style)) {
  setUserInteractionEnabled(false);
}

void ActivityIndicatorView::didSetUp() {
  View::didSetUp();
  setHidden(hidesWhenStopped_);
}

// Overwrites a colour given through setColor, so a custom colour has to be set after the style.
void ActivityIndicatorView::setStyle(ActivityIndicatorViewStyle style) {
  style_ = style;
  color_ = colorForStyle(style);
  setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& color) {
  color_ = color;
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // While the spinner runs the choice is just stored and stopAnimating acts on it later; when
  // stopped, false shows the view at once.
  if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
  if (animating_) return;
  animating_ = true;
  setHidden(false);
  auto spin = BasicAnimation::withKeyPath("transform.rotation.z");
  spin->setFromValue(AnimationValue(0.0f));
  // A full turn ends at the angle where it began, so the repeats join without a jump, and linear
  // timing keeps the speed even across the join.
  spin->setToValue(AnimationValue(static_cast<float>(2 * std::numbers::pi)));
  spin->setDuration(1);
  // An infinite count makes activeDuration infinite, so the rotation runs until stopAnimating
  // removes it.
  spin->setRepeatCount(HUGE_VALF);
  spin->setTimingFunction(MediaTimingFunction::named(MediaTimingFunction::Name::Linear));
  layer().addAnimation(spin, kSpinKey);
}

void ActivityIndicatorView::stopAnimating() {
  if (!animating_) return;
  animating_ = false;
  layer().removeAnimation(kSpinKey);
  if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size /*size*/) const {
  return style_ == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  const Rect b = bounds();
  const Point centre{b.midX(), b.midY()};
  // The shorter side sets the radius so the ring fits. In a 20 × 20 view the radius is 10, lines
  // are 2 wide and spokes run from 5 to 9 out from the centre.
  const float radius = std::min(b.width(), b.height()) / 2;
  context->setLineWidth(radius / 5);
  for (int i = 0; i < kSpokes; ++i) {
    // Spoke 3 of 12 lies at a quarter turn and gets 0.3 + 0.7 × 3/12 = 0.475 of the colour's
    // alpha; the last spoke gets about 0.94.
    const float angle = static_cast<float>(2 * std::numbers::pi * i / kSpokes);
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    // Spokes fade behind the leading one.
    context->setStrokeColor(color_.withAlpha(color_.alpha() * (0.3f + 0.7f * i / kSpokes)));
    context->moveTo({centre.x + dx * radius * 0.5f, centre.y + dy * radius * 0.5f});
    context->addLineTo({centre.x + dx * radius * 0.9f, centre.y + dy * radius * 0.9f});
    context->strokePath();
  }
}

}  // namespace platform
