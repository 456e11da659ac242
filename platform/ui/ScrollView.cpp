/*
 * Scrolls content by moving the origin of the view's bounds, and draws two indicators for the
 * position. The offset changes through moveContent(), whether the cause is a drag, a wheel, a
 * timed motion or a call, and that is where the delegate hears of it. A pan runs from
 * beginDragging() through dragBy() to endDragging(), which either settles at once or starts a
 * glide that stepMotion() carries on frame by frame. When the size, content or insets change,
 * keepOffsetWithinRange() decides whether the offset must follow. Timers and posted work hold the
 * view weakly, so they do not keep it alive.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/Control.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

constexpr float kIndicatorThickness = 2.5f;
constexpr float kIndicatorMargin = 2.5f;
constexpr float kIndicatorMinimumLength = 7;
// Motion ends when it is this close to its target on both axes.
constexpr float kRestDistance = 0.5f;

float clampAxis(float value, float minimum, float maximum) {
  return std::max(minimum, std::min(value, maximum));
}

float rubberBandAxis(float value, float minimum, float maximum, bool bounces) {
  // Beyond an edge the content follows at half the distance: with a maximum of 100, 140 gives 120,
  // or 100 when bouncing is off.
  if (value < minimum) return bounces ? minimum - (minimum - value) / 2 : minimum;
  if (value > maximum) return bounces ? maximum + (value - maximum) / 2 : maximum;
  return value;
}

// How far to move a visible range [low, high] so that it shows [from, to]: as little as
// possible, and the near edge first when the range is too short.
float revealShift(float low, float high, float from, float to) {
  // For a visible range of 0 to 100, showing 150 to 180 shifts by 80. Showing 150 to 300 would
  // need 200, which hides the near edge, so the next line brings it back to 150.
  float shift = to > high ? to - high : 0;
  if (from < low + shift) shift = from - low;
  return shift;
}

// Ease in and out over [0, 1].
float smoothStep(float t) {
  // Slow at both ends: a quarter of the time covers about 0.16 of the way, half the time covers
  // half.
  return t * t * (3 - 2 * t);
}

void withoutActions(const std::function<void()>& changes) {
  Transaction::begin();
  Transaction::setDisableActions(true);
  changes();
  Transaction::commit();
}

void collectScrollViews(View& view, std::vector<ScrollView*>& found) {
  // A hidden view rules out everything inside it as well.
  if (view.isHidden()) return;
  if (auto* scrollView = dynamic_cast<ScrollView*>(&view);
      scrollView && scrollView->scrollsToTop()) {
    found.push_back(scrollView);
  }
  // Goes on below a scroll view that was found, so nested ones count too.
  for (const auto& subview : view.subviews()) collectScrollViews(*subview, found);
}

}  // namespace

const ScrollViewClass& ScrollViewClass::shared() {
  static const ScrollViewClass metadata;
  return metadata;
}

// A glide of the content offset to a target: decelerating (each millisecond keeps
// kDecelerationRate of the remaining distance) or an eased animation of fixed duration.
struct ScrollView::Motion {
  // Positions are worked out from this starting offset and the time passed, not from the frame
  // before.
  Point from;
  Point to;
  double start = 0;
  double duration = 0;  // 0: decelerating
};

// The scroll view's own pan: it starts only along a direction the view can scroll, and holds
// content touches back while content touches are delayed.
class ScrollView::Pan : public PanGestureRecognizer {
 public:
  explicit Pan(std::weak_ptr<ScrollView> owner) : owner_(std::move(owner)) {}

  std::optional<double> touchesBeganDelay() const override {
    const auto owner = owner_.lock();
    if (owner && owner->delaysContentTouches()) return kContentTouchDelay;
    return std::nullopt;
  }

  void touchesMoved(const TouchSet& touches, const Event& event) override {
    if (state() == GestureRecognizerState::Possible) {
      const Point moved = movedSinceStart();
      const auto owner = owner_.lock();
      // Checked before the base class sees the move, which could otherwise begin the pan. Below
      // the slop nothing is decided yet; past it, a direction the owner refuses fails the gesture,
      // as does an owner that is gone.
      if (std::hypot(moved.x, moved.y) >= kSlop && (!owner || !owner->allowsPanStart(moved))) {
        setState(GestureRecognizerState::Failed);
        return;
      }
    }
    PanGestureRecognizer::touchesMoved(touches, event);
  }

 private:
  Point movedSinceStart() const {
    Point sum{0, 0};
    for (const auto& touch : trackedTouches()) {
      const Point now = touch->locationInView(nullptr);
      const Point start = touch->startLocationInView(nullptr);
      sum.x += now.x - start.x;
      sum.y += now.y - start.y;
    }
    // At least one, so that having no touches does not divide by zero.
    const auto count = static_cast<float>(std::max<std::size_t>(1, trackedTouches().size()));
    return {sum.x / count, sum.y / count};
  }

  std::weak_ptr<ScrollView> owner_;
};

ScrollView::ScrollView()
    : verticalIndicator_(Layer::create()), horizontalIndicator_(Layer::create()) {
  for (const auto& indicator : {verticalIndicator_, horizontalIndicator_}) {
    withoutActions([&] {
      indicator->setBackgroundColor(Color::white(0, 0.35f));
      indicator->setCornerRadius(kIndicatorThickness / 2);
      indicator->setOpacity(0);
    });
  }
}

ScrollView::~ScrollView() = default;

void ScrollView::setUp(const Rect& frame) {
  View::setUp(frame);
  setClipsToBounds(true);
  layer().addSublayer(verticalIndicator_);
  layer().addSublayer(horizontalIndicator_);
  // Needs a shared pointer that already owns the view, which is why this work is not in the
  // constructor.
  auto self = std::static_pointer_cast<ScrollView>(shared_from_this());
  pan_ = std::make_shared<Pan>(self);
  pan_->setDelegate(std::shared_ptr<GestureRecognizerDelegate>(self, this));
  // The view owns the recognizer and the recognizer its action; a strong pointer here would close
  // a cycle and keep them all alive.
  std::weak_ptr<ScrollView> weak = self;
  pan_->addAction([weak](GestureRecognizer& recognizer) {
    if (const auto scrollView = weak.lock()) {
      scrollView->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
    }
  });
  addGestureRecognizer(pan_);
}

void ScrollView::setContentSize(Size size) {
  if (size == contentSize_) return;
  contentSize_ = size;
  keepOffsetWithinRange();
  placeIndicators();
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  if (inset == contentInset_) return;
  contentInset_ = inset;
  keepOffsetWithinRange();
  placeIndicators();
}

Point ScrollView::minimumContentOffset() const {
  return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
  const Point minimum = minimumContentOffset();
  const Size size = bounds().size;
  // Never below the minimum, so content smaller than the view has a single valid offset. Without a
  // top inset, a content height of 1000 in a view of 400 with a bottom inset of 50 gives 650; a
  // height of 100 gives 0.
  return {std::max(minimum.x, contentSize_.width + contentInset_.right - size.width),
          std::max(minimum.y, contentSize_.height + contentInset_.bottom - size.height)};
}

// At once rather than in the layout pass: subclasses lay out without the base class, and the
// content's size may change before the pass runs. A drag's release brings the offset back itself;
// a glide ends within the range; an animated move keeps the target it was given. A size the view
// only passes through (a turn places it in steps) does not lose the place the user left, as long
// as the change lasts.
void ScrollView::keepOffsetWithinRange(bool resized) {
  if (dragging_) return;
  if (motion_ && decelerating_) {
    const Point target = clamped(motion_->to);
    // A glide whose target is still in range runs on untouched; otherwise a new one starts from
    // the present offset.
    if (target != motion_->to) startMotion(target, 0, true);
    return;
  }
  if (motion_) return;
  const Point current = contentOffset();
  // The remembered place counts only while the offset is still where the clamping put it; after
  // another move it is out of date.
  const bool pulled = pulledOffset_ && pulledOffset_->placed == current;
  const Point wanted = pulled ? pulledOffset_->wanted : current;
  const Point target = clamped(wanted);
  pulledOffset_.reset();
  moveContent(target);
  // For content 1000 high at offset 600, growing the view from 400 to 700 places it at 300 and
  // remembers 600; shrinking back to 400 restores 600. A change of content or insets alone does
  // not start such a memory.
  if (target != wanted && (pulled || resized)) keepPulledOffset({wanted, target});
}

// A turn places a view in steps, the last at the latest in the layout pass that follows: the
// place is let go once that pass has run (it is queued first), so that content that changes later
// never brings it back.
void ScrollView::keepPulledOffset(PulledOffset pulled) {
  pulledOffset_ = pulled;
  // Numbers this place, so that the work posted for an earlier one does not clear a later one.
  const std::uint64_t kept = ++pulledOffsetsKept_;
  setNeedsLayout();
  std::weak_ptr<View> weak = weak_from_this();
  RunLoop::main().post([weak, kept] {
    const auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (self && self->pulledOffsetsKept_ == kept) self->pulledOffset_.reset();
  });
}

Point ScrollView::clamped(Point offset) const {
  const Point minimum = minimumContentOffset();
  const Point maximum = maximumContentOffset();
  return {clampAxis(offset.x, minimum.x, maximum.x), clampAxis(offset.y, minimum.y, maximum.y)};
}

Point ScrollView::rubberBanded(Point offset) const {
  const Point minimum = minimumContentOffset();
  const Point maximum = maximumContentOffset();
  return {rubberBandAxis(offset.x, minimum.x, maximum.x, bounces_),
          rubberBandAxis(offset.y, minimum.y, maximum.y, bounces_)};
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  // A place set on purpose replaces the remembered one. The offset is used as given, so callers
  // that must stay in range clamp it first.
  pulledOffset_.reset();
  stopMotion();
  if (animated) {
    startMotion(offset, kScrollAnimationDuration, false);
  } else {
    moveContent(offset);
  }
}

void ScrollView::followContent(Point shift) {
  const auto shifted = [shift](Point point) { return Point{point.x + shift.x, point.y + shift.y}; };
  // Everything measured in content coordinates shifts together, so a drag or motion under way goes
  // on without a jump. With a shift of 100 downwards, an offset of 40 becomes 140 and a drag that
  // started at 20 now counts from 120.
  dragStartOffset_ = shifted(dragStartOffset_);
  if (motion_) {
    motion_->from = shifted(motion_->from);
    motion_->to = shifted(motion_->to);
  }
  if (pulledOffset_)
    pulledOffset_ = PulledOffset{shifted(pulledOffset_->wanted), shifted(pulledOffset_->placed)};
  moveContent(shifted(contentOffset()));
}

void ScrollView::moveContent(Point offset) {
  // Setting the same offset again does no work and tells the delegate nothing.
  if (offset == contentOffset()) return;
  setBounds({offset, bounds().size});
  setNeedsLayout();
  placeIndicators();
  // Comes last, so the delegate sees the new offset with the indicators in place and may set
  // another.
  if (const auto delegate = this->delegate()) delegate->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  const Rect visible = bounds().insetBy(contentInset_);
  const Point current = contentOffset();
  // Clamped, so a rectangle at or beyond the content's edge does not scroll past the range.
  const Point offset =
      clamped({current.x + revealShift(visible.minX(), visible.maxX(), rect.minX(), rect.maxX()),
               current.y + revealShift(visible.minY(), visible.maxY(), rect.minY(), rect.maxY())});
  if (offset != current) setContentOffset(offset, animated);
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
  showsVerticalIndicator_ = shows;
  placeIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows) {
  showsHorizontalIndicator_ = shows;
  placeIndicators();
}

void ScrollView::setScrollIndicatorInsets(const EdgeInsets& insets) {
  indicatorInsets_ = insets;
  placeIndicators();
}

void ScrollView::flashScrollIndicators() {
  setIndicatorsVisible(true);
  // Follows the call above, which cancels a pending hide; in the other order this one would be
  // cancelled.
  hideIndicatorsLater(kIndicatorFlashDuration);
}

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  // An ongoing drag is cancelled by disabling its recognizer.
  pan_->setEnabled(enabled);
}

bool ScrollView::scrollToTop(const Window& window) {
  std::vector<ScrollView*> candidates;
  for (const auto& subview : window.subviews()) collectScrollViews(*subview, candidates);
  // With several candidates it is unclear which one is meant, so none moves.
  if (candidates.size() != 1) return false;
  ScrollView& scrollView = *candidates.front();
  if (const auto delegate = scrollView.delegate()) {
    // A delegate that gives no answer counts as agreeing.
    if (!delegate->scrollViewShouldScrollToTop(scrollView).value_or(true)) return false;
  }
  scrollView.setContentOffset({scrollView.contentOffset().x, scrollView.minimumContentOffset().y},
                              true);
  return true;
}

bool ScrollView::scrollWheel(Window& window, Point location, Point delta) {
  const Point beyond{location.x + delta.x, location.y + delta.y};
  const auto hit = window.hitTest(location);
  // The wheel is another way to touch: none on a screen that takes no input.
  if (!hit || !viewTakesInput(*hit)) return false;
  // Climbs from the innermost view: a scroll view that cannot move further answers false, and the
  // next one outwards gets the wheel.
  for (auto view = hit; view; view = view->superview()) {
    auto* scrollView = dynamic_cast<ScrollView*>(view.get());
    if (!scrollView) continue;
    // The same distance in the view's own space, whatever turns or scales it.
    const Point from = scrollView->convertPointFromView(location, &window);
    const Point to = scrollView->convertPointFromView(beyond, &window);
    if (scrollView->scrollByWheel({to.x - from.x, to.y - from.y})) return true;
  }
  return false;
}

bool ScrollView::scrollByWheel(Point delta) {
  if (!scrollEnabled_) return false;
  const Point current = contentOffset();
  const Point target = clamped({canScrollHorizontally() ? current.x + delta.x : current.x,
                                canScrollVertically() ? current.y + delta.y : current.y});
  // Already at the edge, or not scrollable along this direction; the caller goes on to an outer
  // scroll view.
  if (target == current) return false;
  setContentOffset(target);
  flashScrollIndicators();
  return true;
}

bool ScrollView::touchesShouldCancelInContentView(const View& view) const {
  // Controls keep their touches by default, so a drag that starts on one does not scroll; other
  // views give them up.
  return dynamic_cast<const Control*>(&view) == nullptr;
}

bool ScrollView::isTracking() const {
  // The recognizer exists only once setUp() has run.
  return pan_ && pan_->numberOfTouches() > 0;
}

bool ScrollView::canScrollHorizontally() const {
  const float extent = contentSize_.width + contentInset_.left + contentInset_.right;
  return extent > bounds().width() || (bounces_ && alwaysBounceHorizontal_);
}

bool ScrollView::canScrollVertically() const {
  const float extent = contentSize_.height + contentInset_.top + contentInset_.bottom;
  return extent > bounds().height() || (bounces_ && alwaysBounceVertical_);
}

bool ScrollView::contentTouchesAllowPan() const {
  for (const auto& touch : pan_->trackedTouches()) {
    const auto view = touch->view();
    // These touches have nothing to take away from a content view: they have no view, belong to
    // the scroll view itself, are still held back, or are cancelled already.
    if (!view || view.get() == this || touch->isBeganWithheld() || touch->isCancelledForView()) {
      continue;
    }
    if (!canCancelContentTouches_ || !touchesShouldCancelInContentView(*view)) return false;
  }
  return true;
}

bool ScrollView::allowsPanStart(Point translation) const {
  if (!scrollEnabled_) return false;
  const bool horizontal = canScrollHorizontally();
  const bool vertical = canScrollVertically();
  // A drag mostly across the only scrollable axis is left to other recognizers.
  if (horizontal && !vertical && std::abs(translation.x) <= std::abs(translation.y)) return false;
  // An exact diagonal such as (10, 10) passes here, while a view that scrolls only sideways
  // refuses it.
  if (vertical && !horizontal && std::abs(translation.y) < std::abs(translation.x)) return false;
  return (horizontal || vertical) && contentTouchesAllowPan();
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case GestureRecognizerState::Began:
      // Restarts the count where the pan was recognized, so the content does not jump by the slop
      // already travelled.
      pan.setTranslation({0, 0}, nullptr);
      beginDragging();
      break;
    case GestureRecognizerState::Changed:
      dragBy(pan.translationInView(this));
      break;
    case GestureRecognizerState::Ended:
      // Applies the last stretch of movement before the release is judged.
      dragBy(pan.translationInView(this));
      endDragging(pan.velocityInView(this));
      break;
    case GestureRecognizerState::Cancelled:
      // Without velocity the content stays put, or glides back if it was pulled beyond an edge.
      endDragging({0, 0});
      break;
    default:
      break;
  }
}

void ScrollView::beginDragging() {
  pulledOffset_.reset();
  stopMotion();
  // Read after the motion has stopped, so a finger that catches a glide holds the content where it
  // is.
  dragStartOffset_ = contentOffset();
  dragging_ = true;
  setIndicatorsVisible(true);
  if (const auto delegate = this->delegate()) delegate->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragBy(Point translation) {
  if (!dragging_) return;
  Point proposed = contentOffset();
  // The offset runs against the finger: from 200, a finger moving 30 to the right gives 170.
  if (canScrollHorizontally()) proposed.x = dragStartOffset_.x - translation.x;
  if (canScrollVertically()) proposed.y = dragStartOffset_.y - translation.y;
  // Rubber-banding is measured from the unbanded position, so the finger keeps its place.
  const Point current = contentOffset();
  const Point banded = rubberBanded(proposed);
  moveContent({canScrollHorizontally() ? banded.x : current.x,
               canScrollVertically() ? banded.y : current.y});
}

void ScrollView::endDragging(Point fingerVelocity) {
  if (!dragging_) return;
  // Negated because the offset moves against the finger; an axis that cannot scroll gets no speed.
  const Point velocity{canScrollHorizontally() ? -fingerVelocity.x : 0,
                       canScrollVertically() ? -fingerVelocity.y : 0};
  // The distance a glide at this velocity covers before it stops.
  const float reach = -1 / (1000 * std::log(kDecelerationRate));
  const Point current = contentOffset();
  // The reach is the sum of a speed that shrinks by the rate each millisecond. At a rate of 0.998,
  // say, it is about 0.5 seconds, so 1000 points per second carry about 500 points, cut off at the
  // range.
  Point target = clamped({current.x + velocity.x * reach, current.y + velocity.y * reach});
  if (const auto delegate = this->delegate()) {
    delegate->scrollViewWillEndDragging(*this, velocity, target);
    // Clamped again because the delegate may have changed the target.
    target = clamped(target);
  }
  // Cleared only after the delegate has answered: while it is set, keepOffsetWithinRange() leaves
  // the offset alone.
  dragging_ = false;
  // Too close for a glide to be worth starting, so the content goes straight to the target.
  if (std::abs(target.x - current.x) < kRestDistance &&
      std::abs(target.y - current.y) < kRestDistance) {
    moveContent(target);
    hideIndicatorsLater(kIndicatorFlashDuration / 2);
    return;
  }
  startMotion(target, 0, true);
}

void ScrollView::startMotion(Point target, double duration, bool decelerating) {
  // Starts from the present offset, which may lie beyond an edge; the glide then brings it back.
  motion_ = std::make_unique<Motion>(Motion{contentOffset(), target, RunLoop::now(), duration});
  decelerating_ = decelerating;
  setIndicatorsVisible(true);
  std::weak_ptr<View> weak = weak_from_this();
  frameTimer_ = RunLoop::main().postAfter(1 / kFramesPerSecond, [weak] {
    if (const auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->stepMotion();
  });
}

void ScrollView::stopMotion() {
  frameTimer_.cancel();
  motion_.reset();
  decelerating_ = false;
}

void ScrollView::stepMotion() {
  if (!motion_) return;
  // A copy, since stopMotion() frees the original while the target is still needed below.
  const Motion motion = *motion_;
  const double elapsed = RunLoop::now() - motion.start;
  float remaining = 0;  // share of the way still to go
  if (motion.duration > 0) {
    remaining = 1 - smoothStep(static_cast<float>(std::min(1.0, elapsed / motion.duration)));
  } else {
    // At a rate of 0.998, say, about 0.37 of the way remains after 500 milliseconds. It depends on
    // the time passed and not on the number of frames, so late frames do not slow the glide.
    remaining = static_cast<float>(std::pow(kDecelerationRate, elapsed * 1000));
  }
  const Point gap{motion.to.x - motion.from.x, motion.to.y - motion.from.y};
  // Decay alone never quite reaches the target, so the motion ends within the rest distance: a way
  // of 200 points is done once less than 0.0025 of it remains.
  const bool done =
      std::abs(gap.x) * remaining < kRestDistance && std::abs(gap.y) * remaining < kRestDistance;
  if (done) {
    // Stopped before the final move, so that a motion the delegate starts in answer to it is not
    // wiped out.
    stopMotion();
    moveContent(motion.to);
    hideIndicatorsLater(kIndicatorFlashDuration / 2);
    return;
  }
  // Scheduled before moving, so that a delegate may stop or replace the motion.
  std::weak_ptr<View> weak = weak_from_this();
  frameTimer_ = RunLoop::main().postAfter(1 / kFramesPerSecond, [weak] {
    if (const auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->stepMotion();
  });
  moveContent({motion.to.x - gap.x * remaining, motion.to.y - gap.y * remaining});
}

void ScrollView::setIndicatorsVisible(bool visible) {
  // A hide scheduled earlier must not cut short what is shown now.
  indicatorTimer_.cancel();
  withoutActions([&] {
    // An indicator appears only when it is switched on and its axis can scroll.
    verticalIndicator_->setOpacity(visible && showsVerticalIndicator_ && canScrollVertically() ? 1
                                                                                               : 0);
    horizontalIndicator_->setOpacity(
        visible && showsHorizontalIndicator_ && canScrollHorizontally() ? 1 : 0);
  });
  placeIndicators();
}

void ScrollView::hideIndicatorsLater(double delay) {
  std::weak_ptr<View> weak = weak_from_this();
  indicatorTimer_ = RunLoop::main().postAfter(delay, [weak] {
    const auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    // A drag or motion that began during the delay keeps the indicators shown.
    if (self && !self->dragging_ && !self->motion_) self->setIndicatorsVisible(false);
  });
}

void ScrollView::placeIndicators() {
  const Rect b = bounds();
  const Point minimum = minimumContentOffset();
  const Point maximum = maximumContentOffset();
  const auto place = [](float start, float track, float visible, float total, float offset,
                        float low, float high) {
    // The length is the visible share of the track: a track of 400 showing 400 of 1000 gives 160.
    // Taking the total as at least 1 avoids dividing by zero for empty content.
    const float length =
        std::min(track, std::max(kIndicatorMinimumLength, track * visible / std::max(total, 1.f)));
    // Halfway through the range, an indicator of 160 in a track of 400 starts 120 along it. A
    // range of zero length counts as the start, and an offset pulled beyond an edge stays at the
    // track's end.
    const float progress = high > low ? clampAxis((offset - low) / (high - low), 0, 1) : 0;
    return std::pair{start + progress * (track - length), length};
  };
  withoutActions([&] {
    // Besides the margins, the track gives up one thickness, so that the two indicators do not
    // meet in the corner.
    const float verticalTrack = b.height() - indicatorInsets_.top - indicatorInsets_.bottom -
                                2 * kIndicatorMargin - kIndicatorThickness;
    // Measured from the edge of the bounds, which moves with the offset: the indicators lie in the
    // scrolled layer and must be placed again on each move to stand still on the screen.
    const auto [y, height] =
        place(b.minY() + indicatorInsets_.top + kIndicatorMargin, verticalTrack, b.height(),
              contentSize_.height + contentInset_.top + contentInset_.bottom, b.minY(), minimum.y,
              maximum.y);
    verticalIndicator_->setFrame(
        {b.maxX() - indicatorInsets_.right - kIndicatorMargin - kIndicatorThickness, y,
         kIndicatorThickness, std::max(0.f, height)});
    // Insets wider than the view make the track negative, which is why the widths and heights set
    // here are held at zero or more.
    const float horizontalTrack = b.width() - indicatorInsets_.left - indicatorInsets_.right -
                                  2 * kIndicatorMargin - kIndicatorThickness;
    const auto [x, width] =
        place(b.minX() + indicatorInsets_.left + kIndicatorMargin, horizontalTrack, b.width(),
              contentSize_.width + contentInset_.left + contentInset_.right, b.minX(), minimum.x,
              maximum.x);
    horizontalIndicator_->setFrame(
        {x, b.maxY() - indicatorInsets_.bottom - kIndicatorMargin - kIndicatorThickness,
         std::max(0.f, width), kIndicatorThickness});
  });
}

void ScrollView::layoutSubviews() {
  View::layoutSubviews();
  placeIndicators();
}

void ScrollView::didChangeBoundsSize(Size oldSize) {
  View::didChangeBoundsSize(oldSize);
  // Marks the change as one of size, the case in which a place lost to clamping is remembered.
  keepOffsetWithinRange(true);
  placeIndicators();
}

void ScrollView::didAddSubview(const std::shared_ptr<View>& subview) {
  View::didAddSubview(subview);
  // The indicators stay above the content.
  const auto& sublayers = layer().sublayers();
  // With both already on top in this order, there is nothing to rearrange.
  if (sublayers.size() >= 2 && sublayers.back() == horizontalIndicator_ &&
      sublayers[sublayers.size() - 2] == verticalIndicator_) {
    return;
  }
  for (const auto& indicator : {verticalIndicator_, horizontalIndicator_}) {
    // Taken out and added again, vertical first, which gives the order the check above looks for.
    indicator->removeFromSuperlayer();
    layer().addSublayer(indicator);
  }
}

}  // namespace platform
