#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/RunLoop.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollViewClass : public ViewClass {
 public:
  static const ScrollViewClass& shared();
  std::string_view name() const override { return "ScrollView"; }
  const ViewClass* superclass() const override { return &ViewClass::shared(); }
};

// A view whose bounds origin (the content offset) moves over content larger than itself. Its
// own pan recognizer drags the content; on release the content decelerates to a target offset
// that the delegate may change. Past the edges the content follows the finger at half the
// distance (bounces) and springs back. A change of its size, its content's size or its insets
// brings the offset at once into the range the change leaves (a glide then comes to rest within
// it); content under a finger springs back on release instead, and an animated move keeps its
// target. An offset that a size the view only passes through pulled in is taken up again while
// that change lasts (up to the layout pass after it), unless a move is asked for meanwhile.
// Main thread only.
//
// The scroll view is the delegate of its pan recognizer; subclasses may override the
// recognizer delegate questions (gestureRecognizerShouldBegin and the others).
class ScrollView : public View, public GestureRecognizerDelegate {
 public:
  // Each millisecond of deceleration keeps this share of the velocity.
  static constexpr float kDecelerationRate = 0.998f;
  // How long a touch waits before content sees it, while content touches are delayed.
  static constexpr double kContentTouchDelay = 0.15;
  // Duration of animated offset changes and of an indicator flash.
  static constexpr double kScrollAnimationDuration = 0.3;
  static constexpr double kIndicatorFlashDuration = 0.6;
  // Animation steps per second on the run loop's clock.
  static constexpr double kFramesPerSecond = 60;

  ScrollView();
  ~ScrollView() override;

  const ViewClass& metadata() const override { return ScrollViewClass::shared(); }
  void setUp(const Rect& frame) override;

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Content geometry; the offset is the bounds origin.
  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Stops a running drag-deceleration or animation; animated moves over
  // kScrollAnimationDuration, telling the delegate of every step.
  void setContentOffset(Point offset, bool animated = false);
  const EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& inset);
  // The offsets that show no space beyond the content and its insets.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;

  // Scrolls as little as needed to show the rectangle (content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);

  // Indicators: thin bars at the right and bottom edges, shown while scrolling and when flashed.
  bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
  void setShowsVerticalScrollIndicator(bool shows);
  bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
  void setShowsHorizontalScrollIndicator(bool shows);
  const EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(const EdgeInsets& insets);
  // Shows the indicators of the scrollable directions briefly.
  void flashScrollIndicators();

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  // Lets the content be dragged past its edges on that axis even when it fits.
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool bounces) { alwaysBounceVertical_ = bounces; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool bounces) { alwaysBounceHorizontal_ = bounces; }

  // Whether tapping the status bar scrolls this view to the top (see scrollToTop).
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
  // The status-bar tap: the one visible scroll view of the window with scrollsToTop on (none when
  // several have it) scrolls to the top, animated, unless its delegate declines. Answers whether
  // one scrolled.
  static bool scrollToTop(const Window& window);
  // The mouse wheel or a touchpad over the window at location moves content by delta (both in
  // window space; a positive y brings what lies below into view): the innermost scroll view under
  // the location that can still move that way scrolls, within its content's edges; none where the
  // view under the location takes no input (viewTakesInput). Answers whether one scrolled.
  static bool scrollWheel(Window& window, Point location, Point delta);

  // While on, content views get a touch only after kContentTouchDelay or when it lifts, and not
  // at all when the pan claims it first.
  bool delaysContentTouches() const { return delaysContentTouches_; }
  void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
  // While off, content that already tracks a touch keeps it and the view does not scroll.
  bool canCancelContentTouches() const { return canCancelContentTouches_; }
  void setCanCancelContentTouches(bool cancels) { canCancelContentTouches_ = cancels; }
  // Asked when a drag starts over content that has its touch: true lets the drag take it.
  // Controls keep their touches.
  virtual bool touchesShouldCancelInContentView(const View& view) const;

  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
  // A finger is down on the view.
  bool isTracking() const;
  // The content follows a finger.
  bool isDragging() const { return dragging_; }
  // The content glides to a stop (or springs back) after a drag.
  bool isDecelerating() const { return decelerating_; }

  void layoutSubviews() override;
  void didAddSubview(const std::shared_ptr<View>& subview) override;
  void didChangeBoundsSize(Size oldSize) override;

 protected:
  // Content was added or taken away before what shows: the offset moves with what shows, and a
  // drag, a glide or a kept place goes on over the same content. Called before the content's new
  // size is set, which brings the offset into its range.
  void followContent(Point shift);

 private:
  class Pan;
  struct Motion;

  void moveContent(Point offset);
  // A wheel step, in own coordinates; false when the content cannot move that way.
  bool scrollByWheel(Point delta);
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;
  // Whether the pan may start for a drag with this translation.
  bool allowsPanStart(Point translation) const;
  void handlePan(PanGestureRecognizer& pan);
  void beginDragging();
  void dragBy(Point translation);
  void endDragging(Point velocity);
  Point rubberBanded(Point offset) const;
  // After a change of the range the offset may take; `resized` when the view's size changed it.
  void keepOffsetWithinRange(bool resized = false);
  // An offset that a change of the view's size pulled into the range, and where it went.
  struct PulledOffset {
    Point wanted;
    Point placed;
  };
  void keepPulledOffset(PulledOffset pulled);
  Point clamped(Point offset) const;
  void startMotion(Point target, double duration, bool decelerating);
  void stopMotion();
  void stepMotion();
  void setIndicatorsVisible(bool visible);
  void hideIndicatorsLater(double delay);
  void placeIndicators();
  bool contentTouchesAllowPan() const;

  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<Layer> verticalIndicator_;
  std::shared_ptr<Layer> horizontalIndicator_;
  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  Point dragStartOffset_;
  // Taken up again as far as the range allows, until something else moves the content, a move is
  // asked for, or the change is over.
  std::optional<PulledOffset> pulledOffset_;
  std::uint64_t pulledOffsetsKept_ = 0;
  std::unique_ptr<Motion> motion_;
  TaskHandle frameTimer_;
  TaskHandle indicatorTimer_;
  bool showsVerticalIndicator_ = true;
  bool showsHorizontalIndicator_ = true;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool scrollsToTop_ = true;
  bool delaysContentTouches_ = true;
  bool canCancelContentTouches_ = true;
  bool dragging_ = false;
  bool decelerating_ = false;
};

}  // namespace platform
