/*
 * Draws a loading spinner from two fixed half discs and a third, the flipper, that turns over
 * between them while its colour changes. A repeating timer drives it by frame number: a start
 * stage opens the disc, a normal stage repeats a cycle of four quarters, and an ending stage folds
 * the disc away. A requested stop takes effect only at a quarter boundary, where two delayed steps
 * are scheduled to fold and finish. Each run has a number, so that steps left over from one run
 * can't act on the next.
 */
#include "ui-toolkit/activity-indicator/VELActivityIndicator.h"

#include <algorithm>
#include <numbers>

#include "platform/core/RunLoop.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/MediaTimingFunction.h"

using namespace platform;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::int32_t kQuarterFrames = 22;
constexpr std::int32_t kCycleFrames = 88;
// This is one quarter plus half of another, 22 + 11. Since (33 - 11) % 22 is 0, the first normal
// tick falls on a quarter boundary and places both halves at once.
constexpr std::int32_t kStartFrames = 33;
constexpr float kHalfFlipDuration = 0.22f;
// The fold starts just before the last full flip of 0.44 s is over. The finish comes 0.22 s after
// that, halfway through the fold, when the flipper stands edge-on and can vanish unnoticed.
constexpr double kEndingDelay = 0.42;
constexpr double kFinishDelay = 0.64;

Color rgb(float red, float green, float blue) {
  return Color::rgba(red / 255, green / 255, blue / 255, 1);
}

// Over 22 frames the colour runs from the family's extrapolated start to its end and back.
std::size_t colorIndex(std::int32_t frame) {
  // Frames 0 to 10 give 11 down to 1, and frames 11 to 21 give 0 up to 10. Frame 22 is back at 11,
  // so each family needs at least 12 colours.
  const std::int32_t v = frame % kQuarterFrames;
  return static_cast<std::size_t>(v <= 10 ? 11 - v : v - 11);
}

Transform3D zRotation(float angle) {
  return Transform3D::rotation(angle, 0, 0, 1);
}

// The fixed halves at a quarter boundary: the top turned by the quarter's angle, the bottom the
// same half turned over, so that the two make a full disc.
Transform3D topOrientation(std::int32_t quarter) {
  // The quarter must be 0 to 3, as it is used as an index unchecked. The last angle, -90 degrees,
  // is the same position as 270.
  static constexpr std::array<float, 4> angles{0, kPi / 2, kPi, -kPi / 2};
  return zRotation(angles[static_cast<std::size_t>(quarter)]);
}

Transform3D bottomOrientation(std::int32_t quarter) {
  return topOrientation(quarter).rotatedBy(kPi, 1, 0, 0);
}

}  // namespace

std::shared_ptr<VELActivityIndicator> VELActivityIndicator::create(
    const Rect& frame, std::weak_ptr<VELActivityIndicatorDelegate> delegate) {
  auto indicator = View::make<VELActivityIndicator>(frame);
  // The delegate is held weakly, so the indicator doesn't keep it alive.
  indicator->delegate_ = std::move(delegate);
  return indicator;
}

std::vector<Color> VELActivityIndicator::interpolate(const Color& from, const Color& to,
                                                     std::int32_t frameCount) {
  const auto a = from.rgbaComponents().value_or(Color::Rgba{});
  const auto b = to.rgbaComponents().value_or(Color::Rgba{});
  std::vector<Color> colors;
  for (std::int32_t i = 0; i <= frameCount; ++i) {
    // The result has frameCount + 1 colours: entry 1 is exactly from and the last is to, while
    // entry 0 lies one step beyond from. With frameCount 11 the shares run 1.1, 1, 0.9 and so on
    // down to 0. The divisor requires a frameCount above 1.
    const float share = static_cast<float>(frameCount - i) / static_cast<float>(frameCount - 1);
    colors.push_back(Color::rgba(b.red + (a.red - b.red) * share,
                                 b.green + (a.green - b.green) * share,
                                 b.blue + (a.blue - b.blue) * share, 1));
  }
  return colors;
}

void VELActivityIndicator::didSetUp() {
  View::didSetUp();
  blue_ = interpolate(rgb(60, 120, 248), rgb(33, 89, 189), kFamilyFrameCount);
  green_ = interpolate(rgb(0, 177, 95), rgb(0, 137, 72), kFamilyFrameCount);
  red_ = interpolate(rgb(250, 36, 36), rgb(158, 18, 18), kFamilyFrameCount);
  yellow_ = interpolate(rgb(255, 211, 75), rgb(222, 161, 26), kFamilyFrameCount);
  const Size size = bounds().size;
  const float m = std::min(size.width, size.height);
  // Moves the anchor to the centre of the largest square at the origin: a 100 by 50 view gets
  // (0.25, 0.5). The check avoids dividing by zero for an empty view.
  if (m > 0) layer().setAnchorPoint({m / size.width * 0.5f, m / size.height * 0.5f});
  topHalf_ = VELActivityIndicatorHalfCircle::withDiameter(m);
  bottomHalf_ = VELActivityIndicatorHalfCircle::withDiameter(m);
  flipper_ = VELActivityIndicatorHalfCircle::withDiameter(m);
  for (const auto& half : {topHalf_, bottomHalf_, flipper_}) {
    addSubview(half);
    half->setHidden(true);
  }
  applySizes();
}

void VELActivityIndicator::applySizes() {
  const Size size = bounds().size;
  appliedSize_ = size;
  const float m = std::min(size.width, size.height);
  const Point centre{bounds().midX(), bounds().midY()};
  for (const auto& half : {topHalf_, bottomHalf_, flipper_}) {
    // Each half is twice as wide as it is high, with a small allowance beyond the diameter: 40
    // gives 46 by 23.
    half->setBounds({0, 0, m + 6, m / 2 + 3});
    half->setCenter(centre);
  }
  // Brings the flipper in front of the two halves, so that they don't cover it as it turns out of
  // the plane.
  flipper_->layer().setZPosition(m);
}

void VELActivityIndicator::layoutSubviews() {
  View::layoutSubviews();
  // Layout can run many times, so the halves are touched only when the size has really changed.
  if (bounds().size != appliedSize_) applySizes();
}

void VELActivityIndicator::willMoveToSuperview(const std::shared_ptr<View>& newSuperview) {
  View::willMoveToSuperview(newSuperview);
  // A null superview means removal, and the timer shouldn't go on for a view that is no longer
  // shown.
  if (!newSuperview) stopAnimatingImmediately();
}

void VELActivityIndicator::startAnimating() {
  // A start during a pending stop is ignored as well, because animating_ stays true until
  // didFinishAnimating; it doesn't cancel the stop.
  if (frame().isEmpty() || animating_) return;
  if (shouldStop_) {
    didFinishAnimating();
    return;
  }
  if (timer_) return;
  animating_ = true;
  frameNumber_ = 0;
  stage_ = StageStart;
  topHalf_->layer().setTransform(Transform3D::identity());
  bottomHalf_->layer().setTransform(zRotation(-kPi));
  // The flipper begins edge-on, a quarter turn about the x axis, so it is invisible until the
  // first tick swings it open.
  flipper_->layer().setTransform(Transform3D::rotation(-kPi / 2, 1, 0, 0));
  flipper_->setHidden(false);
  topHalf_->setColor(red_[0]);
  const auto self = std::static_pointer_cast<VELActivityIndicator>(shared_from_this());
  // The timer gets only a weak pointer, so a running animation doesn't keep the indicator alive.
  timer_ = Timer::scheduledWeak(kFrameInterval, std::weak_ptr<VELActivityIndicator>(self),
                                &VELActivityIndicator::timerTick, true);
}

void VELActivityIndicator::stopAnimating() {
  // Only sets a flag, which normalTick looks at on quarter boundaries. A stop during the start
  // stage therefore waits until the normal stage begins.
  if (animating_) shouldStop_ = true;
}

void VELActivityIndicator::stopAnimatingImmediately() {
  if (!animating_) return;
  // The gradual ending hides the halves on its way, and didFinishAnimating hides only the flipper,
  // so they have to be hidden here.
  topHalf_->setHidden(true);
  bottomHalf_->setHidden(true);
  didFinishAnimating();
}

void VELActivityIndicator::didFinishAnimating() {
  // Steps still scheduled belong to this run and must not touch a later one.
  ++run_;
  flipper_->setHidden(true);
  shouldStop_ = false;
  // The delegate is told while animating_ is still true, so a startAnimating call from inside the
  // callback has no effect.
  if (const auto delegate = delegate_.lock()) delegate->loadingAnimationFinished(*this);
  if (timer_) timer_->invalidate();
  timer_.reset();
  animating_ = false;
}

void VELActivityIndicator::timerTick(Timer& /*timer*/) {
  switch (stage_) {
    case StageStart:
      startTick();
      break;
    case StageNormal:
      normalTick();
      break;
    case StageEnding:
      // The timer keeps firing until didFinishAnimating stops it, but the fold runs by itself and
      // needs no ticks.
      break;
  }
}

const std::vector<Color>& VELActivityIndicator::family(std::int32_t index) const {
  switch (index) {
    case 0:
      return blue_;
    case 1:
      return red_;
    case 2:
      return yellow_;
    default:
      return green_;
  }
}

void VELActivityIndicator::startTick() {
  // The frame number is not advanced here, so the first normal tick sees 33 as well.
  if (frameNumber_ == kStartFrames) {
    bottomHalf_->setHidden(false);
    stage_ = StageNormal;
    return;
  }
  // The family changes at frame 22, halfway through the flip begun at frame 11, so the flipper's
  // other side seems to have the new colour.
  const auto& colors = frameNumber_ < kQuarterFrames ? blue_ : red_;
  flipper_->setColor(colors[colorIndex(frameNumber_)]);
  if (frameNumber_ == 0) {
    // Half a flip takes the flipper from edge-on to flat; full flips follow from frame 11.
    animateFlipper(Transform3D::rotation(-kPi / 2, 1, 0, 0), Transform3D::identity(), 1);
  } else if (frameNumber_ == 11) {
    topHalf_->setHidden(false);
    animateFlipper(Transform3D::identity(), Transform3D::rotation(-kPi, 1, 0, 0), 2);
  }
  ++frameNumber_;
}

void VELActivityIndicator::normalTick() {
  const std::int32_t u = frameNumber_ % kCycleFrames;
  flipper_->setColor(family(u / kQuarterFrames)[colorIndex(frameNumber_)]);
  // Flips begin 11 frames after a colour family does. At frame 33, u is 33 and t is 22: the
  // flipper is red, quarter is 1, and yellow is set over red. Eleven frames later u is 44 and the
  // flipper turns yellow in mid-flip.
  const std::int32_t t = (frameNumber_ - 11) % kCycleFrames;
  if (t % kQuarterFrames == 0) {
    if (shouldStop_) {
      // Hides the top half, but the flip below still starts and serves as the last one until
      // endingAnimation takes over.
      topHalf_->setHidden(true);
      endingQuarter_ = u / kQuarterFrames;
      performAfter(kEndingDelay, &VELActivityIndicator::endingAnimation);
      performAfter(kFinishDelay, &VELActivityIndicator::didFinishAnimating);
    }
    // Top and bottom colours of each quarter: red over blue, yellow over red, green over
    // yellow, blue over green.
    static constexpr std::array<std::array<std::int32_t, 2>, 4> colours{
        {{1, 0}, {2, 1}, {3, 2}, {0, 3}}};
    const std::int32_t quarter = t / kQuarterFrames;
    const auto& pair = colours[static_cast<std::size_t>(quarter)];
    topHalf_->layer().setTransform(topOrientation(quarter));
    bottomHalf_->layer().setTransform(bottomOrientation(quarter));
    topHalf_->setColor(family(pair[0])[0]);
    bottomHalf_->setColor(family(pair[1])[0]);
    animateFlipper(bottomOrientation(quarter), topOrientation(quarter), 2);
  }
  ++frameNumber_;
}

void VELActivityIndicator::endingAnimation() {
  // Each angle is half a turn from the one topOrientation uses for the same quarter: quarter 1 has
  // 90 degrees there and -90 here. The matching entry in folds turns the half disc over its
  // straight edge from that position.
  static constexpr std::array<float, 4> fromAngles{kPi, -kPi / 2, 0, kPi / 2};
  const auto quarter = static_cast<std::size_t>(endingQuarter_ % 4);
  const std::array<Transform3D, 4> folds{
      Transform3D::rotation(kPi, 0, 1, 0), Transform3D::rotation(kPi, 1, -1, 0),
      Transform3D::rotation(-kPi, 1, 0, 0), Transform3D::rotation(-kPi, 1, 1, 0)};
  stage_ = StageEnding;
  // The flipper takes the place of the bottom half, so the folding piece is the only one left on
  // screen.
  bottomHalf_->setHidden(true);
  animateFlipper(zRotation(fromAngles[quarter]), folds[quarter], 2);
}

void VELActivityIndicator::animateFlipper(const Transform3D& from, const Transform3D& to,
                                          std::int32_t halfFlipCount) {
  auto animation = BasicAnimation::withKeyPath("transform");
  // One half flip takes 0.22 s and a full flip, passed as 2, takes 0.44 s.
  animation->setDuration(static_cast<float>(halfFlipCount) * kHalfFlipDuration);
  animation->setTimingFunction(
      MediaTimingFunction::named(MediaTimingFunction::Name::EaseInEaseOut));
  animation->setFromValue(from);
  animation->setToValue(to);
  flipper_->layer().addAnimation(animation, "flip");
  // The animation only changes what is shown while it runs. Setting the end value here keeps the
  // flipper from jumping back afterwards.
  flipper_->layer().setTransform(to);
}

void VELActivityIndicator::performAfter(double delay, void (VELActivityIndicator::*step)()) {
  const std::weak_ptr<VELActivityIndicator> weakSelf =
      std::static_pointer_cast<VELActivityIndicator>(shared_from_this());
  // Remembers the run this step belongs to. If stopAnimatingImmediately ends the run first, run_
  // has moved on and the step does nothing, even if a new animation has started.
  const std::uint64_t run = run_;
  RunLoop::main().postAfterDetached(delay, [weakSelf, run, step] {
    // The strong pointer keeps the indicator alive for the whole step, even if the delegate lets
    // go of it meanwhile.
    const auto self = weakSelf.lock();
    if (self && self->run_ == run) ((*self).*step)();
  });
}
