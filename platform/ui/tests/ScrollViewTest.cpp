/*
 * Sends touches through a window to a scroll view and checks where its content ends up, what its
 * delegate hears and which view gets the touch. Time is a manual clock, so glides, animations and
 * the content touch delay advance only when a test runs the main run loop. The fixture's window,
 * scroll view and recording delegate are shared by the steps of a test, and table-driven cases
 * therefore reset offset, size or log before each round. Expected offsets follow from one rule:
 * the furthest offset is content plus end inset minus view size, here 2000 - 480 = 1520.
 */
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Both the pace of simulated drags and the conversion from points per frame to points per second
// use this value, so the expected velocities hold only while the two share it.
constexpr double kStep = 1.0 / 60;

// Records what the scroll view reports and lets a test steer its answers: an empty replaceTarget
// accepts the proposed landing point, and an unset shouldScrollToTop gives no answer of its own.
class RecordingDelegate : public ScrollViewDelegate {
 public:
  bool scrollViewDidScroll(ScrollView& scrollView) override {
    offsets.push_back(scrollView.contentOffset());
    return true;
  }
  bool scrollViewWillBeginDragging(ScrollView& /*scrollView*/) override {
    ++dragsBegun;
    return true;
  }
  bool scrollViewWillEndDragging(ScrollView& /*scrollView*/, Point velocity,
                                 Point& target) override {
    endVelocity = velocity;
    // The proposal has to be saved before the replacement, because target is also the output
    // through which the delegate redirects the glide.
    proposedTarget = target;
    if (replaceTarget) target = replaceTarget(target);
    return true;
  }
  std::optional<bool> scrollViewShouldScrollToTop(ScrollView& /*scrollView*/) override {
    return shouldScrollToTop;
  }

  std::vector<Point> offsets;
  int dragsBegun = 0;
  Point endVelocity;
  Point proposedTarget;
  std::function<Point(Point)> replaceTarget;
  std::optional<bool> shouldScrollToTop;
};

// Logs the phases in order of arrival, so a test can tell a touch that was never delivered from
// one that was delivered and then cancelled.
class TouchLogView : public View {
 public:
  void touchesBegan(const TouchSet&, const Event&) override { log.emplace_back("began"); }
  void touchesMoved(const TouchSet&, const Event&) override { log.emplace_back("moved"); }
  void touchesEnded(const TouchSet&, const Event&) override { log.emplace_back("ended"); }
  void touchesCancelled(const TouchSet&, const Event&) override { log.emplace_back("cancelled"); }
  std::vector<std::string> log;
};

class TrackingControl : public Control {};

// Lays out its content itself, without the base class's pass, as the app's screens do.
class SelfLayingOutScrollView : public ScrollView {
 public:
  void layoutSubviews() override {}
};

// A 320 × 480 scroll view over content 2000 high, in a phone window.
class ScrollViewTest : public ::testing::Test {
 protected:
  ScrollViewTest() {
    window->makeKeyAndVisible();
    window->addSubview(scrollView);
    scrollView->setContentSize({320, 2000});
    scrollView->setDelegate(delegate);
  }

  // Finger from one point to another in equal steps of one frame each, then held still for
  // `hold` seconds before lifting.
  void drag(Point from, Point to, int steps = 10, double hold = 0) {
    window->sendTouch(1, TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
      // Time passes before each move, which gives the drag a definite speed: 300 points in 10
      // steps is 30 points a frame, or 1800 points a second.
      RunLoop::main().runFor(kStep);
      // On the last step t is 1, so the final move already lands on the end point and the lift
      // adds no movement of its own.
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      window->sendTouch(1, TouchPhase::Moved,
                        {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    if (hold > 0) {
      RunLoop::main().runFor(hold);
      window->sendTouch(1, TouchPhase::Moved, to);
    }
    window->sendTouch(1, TouchPhase::Ended, to);
  }

  // Declared first, so the manual clock is in place before the window and views are built and is
  // destroyed after them.
  ScopedManualClock clock;
  std::shared_ptr<Window> window = Window::make();
  std::shared_ptr<ScrollView> scrollView = View::make<ScrollView>({0, 0, 320, 480});
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ScrollViewTest, ContentFollowsTheFingerAndBandsPastTheEdges) {
  window->sendTouch(1, TouchPhase::Began, {160, 300});
  window->sendTouch(1, TouchPhase::Moved, {160, 290});  // past the slop: the drag starts here
  EXPECT_TRUE(scrollView->isDragging());
  EXPECT_EQ(delegate->dragsBegun, 1);
  window->sendTouch(1, TouchPhase::Moved, {160, 190});
  // The offset counts from 290, where the drag began, not from the first contact at 300: 290 - 190
  // = 100.
  EXPECT_FLOAT_EQ(scrollView->contentOffset().y, 100);
  window->sendTouch(1, TouchPhase::Moved, {160, 390});  // 100 past the top edge
  // Unbanded, the offset would be 290 - 390 = -100. Past the edge the content follows at half the
  // distance, which gives -50.
  EXPECT_FLOAT_EQ(scrollView->contentOffset().y, -50);
  EXPECT_FLOAT_EQ(scrollView->contentOffset().x, 0) << "content as wide as the view stays put";

  // The clock has to advance before the repeated position; the finger then counts as resting, and
  // the jump of 200 points just before does not carry into the release.
  RunLoop::main().runFor(0.1);
  window->sendTouch(1, TouchPhase::Moved, {160, 390});  // held still: no velocity
  window->sendTouch(1, TouchPhase::Ended, {160, 390});
  EXPECT_EQ(delegate->proposedTarget, (Point{0, 0}));
  EXPECT_TRUE(scrollView->isDecelerating());
  RunLoop::main().runFor(5);
  EXPECT_EQ(scrollView->contentOffset(), (Point{0, 0})) << "springs back to the edge";
  EXPECT_FALSE(scrollView->isDecelerating());
}

// One fling and its outcome. The landing point depends on the release, so expectedFinal derives it
// from the target the scroll view proposed instead of naming a fixed offset.
struct DecelerationCase {
  const char* name;
  Point from;
  Point to;
  std::function<Point(Point)> replaceTarget;
  std::function<float(float proposed)> expectedFinal;
};

TEST_F(ScrollViewTest, DeceleratesToTheTargetTheDelegateLeaves) {
  // Distance glided per unit of release velocity. A speed that is multiplied by the rate every
  // millisecond covers v * rate^(1000t) summed over time, which comes to -v / (1000 * ln(rate));
  // the logarithm is negative for a rate below 1, so the result is positive.
  const float reach = -1 / (1000 * std::log(ScrollView::kDecelerationRate));
  const std::vector<DecelerationCase> cases = {
      {"fling up glides on", {160, 400}, {160, 100}, {}, [](float p) { return p; }},
      {"snapped by the delegate",
       {160, 400},
       {160, 100},
       [](Point p) {
         return Point{p.x, std::round(p.y / 100) * 100};
       },
       [](float p) { return std::round(p / 100) * 100; }},
      {"delegate target past the end is clamped",
       {160, 400},
       {160, 100},
       [](Point p) {
         return Point{p.x, 5000};
       },
       [](float) { return 1520.f; }},
      {"fling far down stops at the top", {160, 100}, {160, 460}, {}, [](float) { return 0.f; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at 200 leaves room to move both ways: the upward fling has content ahead of it, and
    // the downward one of 360 points runs past the top.
    scrollView->setContentOffset({0, 200});
    delegate->replaceTarget = c.replaceTarget;
    // Cleared after the reset, so that the offsets hold only this case's drag and glide.
    delegate->offsets.clear();
    drag(c.from, c.to);
    // Read before the run loop runs again, while the last report is still the drag's own and not
    // yet a frame of the glide.
    const float releasedAt = delegate->offsets.back().y;
    // The finger moved (to - from) / 10 per frame; the content moves the other way.
    const float velocity = -(c.to.y - c.from.y) / 10 / static_cast<float>(kStep);
    EXPECT_NEAR(delegate->endVelocity.y, velocity, 1);
    // The proposal is already limited to the range 0 to 1520 when the delegate sees it. A target
    // the delegate puts in its place is limited again, which is how 5000 ends as 1520.
    EXPECT_NEAR(delegate->proposedTarget.y,
                std::max(0.f, std::min(1520.f, releasedAt + velocity * reach)), 1);
    EXPECT_TRUE(scrollView->isDecelerating());
    RunLoop::main().runFor(10);
    EXPECT_FALSE(scrollView->isDecelerating());
    EXPECT_FLOAT_EQ(scrollView->contentOffset().y, c.expectedFinal(delegate->proposedTarget.y));
    EXPECT_GT(delegate->offsets.size(), 20u) << "every frame of the glide is reported";
  }
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOnTheClockAndADragStopsIt) {
  scrollView->setContentOffset({0, 300}, true);
  // An animated move changes nothing at the call itself; the offset starts to move only once the
  // clock does.
  EXPECT_EQ(scrollView->contentOffset(), (Point{0, 0}));
  RunLoop::main().runFor(ScrollView::kScrollAnimationDuration / 2);
  // The bounds are loose on purpose of the curve: halfway through the time the content must be
  // clearly under way, but need not be at exactly 150.
  EXPECT_GT(scrollView->contentOffset().y, 50);
  EXPECT_LT(scrollView->contentOffset().y, 250);
  RunLoop::main().runFor(ScrollView::kScrollAnimationDuration);
  EXPECT_EQ(scrollView->contentOffset(), (Point{0, 300}));

  scrollView->setContentOffset({0, 900}, true);
  RunLoop::main().runFor(0.1);
  window->sendTouch(1, TouchPhase::Began, {160, 300});
  window->sendTouch(1, TouchPhase::Moved, {160, 280});
  // Taken after the move that starts the drag. If the animation were still running, the following
  // second would carry the content on towards 900.
  const Point caught = scrollView->contentOffset();
  RunLoop::main().runFor(1);
  EXPECT_EQ(scrollView->contentOffset(), caught) << "the finger holds the content";
  window->sendTouch(1, TouchPhase::Cancelled, {160, 280});
}

TEST_F(ScrollViewTest, ASizeChangeThatLeavesTheOffsetPastTheEndBringsItBack) {
  struct Case {
    const char* name;
    Size content;
    Point offset;
    std::function<void(ScrollView&)> change;
    Point expected;
  };
  // The furthest offset becomes 2000 - 800 = 1200: an offset of 1520 has to come back to it, while
  // 500 is still in range and must not move.
  const auto taller = [](ScrollView& view) { view.setFrame({0, 0, 320, 800}); };
  const std::vector<Case> cases = {
      {"a taller view at the end", {320, 2000}, {0, 1520}, taller, {0, 1200}},
      {"a taller view short of the end", {320, 2000}, {0, 500}, taller, {0, 500}},
      {"shorter content",
       {320, 2000},
       {0, 1520},
       [](ScrollView& view) {
         view.setContentSize({320, 1000});
       },
       {0, 520}},
      {"longer content",
       {320, 2000},
       {0, 1520},
       [](ScrollView& view) {
         view.setContentSize({320, 3000});
       },
       {0, 1520}},
      {"a wider view",
       {568, 2000},
       {248, 300},
       [](ScrollView& view) {
         // Each axis is limited by itself. The width now fits, so x goes from 248 to 0, while y
         // stays at 300, well below its new limit of 2000 - 320 = 1680.
         view.setFrame({0, 0, 568, 320});
       },
       {0, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scrollView->setFrame({0, 0, 320, 480});
    scrollView->setContentSize(c.content);
    window->layoutIfNeeded();
    scrollView->setContentOffset(c.offset);
    c.change(*scrollView);
    window->layoutIfNeeded();
    EXPECT_EQ(scrollView->contentOffset(), c.expected);
  }
}

// Scrolled to the end of its content, whatever comes first: the view's own size, its content's
// or its insets.
TEST_F(ScrollViewTest, AChangeOfSizeContentOrInsetsLeavesTheOffsetWithinTheNewRange) {
  struct Case {
    const char* name;
    Size content;
    EdgeInsets inset;
    std::vector<std::function<void(ScrollView&)>> changes;
    Point expected;
  };
  // With this height, content of 700 fits and rests at 0, and content of 1000 ends at 1000 - 800 =
  // 200. The paired cases swap the order of the changes and must reach the same offset.
  const auto taller = [](ScrollView& view) { view.setFrame({0, 0, 320, 800}); };
  const auto contentOf = [](float height) {
    return [height](ScrollView& view) { view.setContentSize({320, height}); };
  };
  // Without the bottom inset of 100 the end moves from 1620 back to 1520. Without the top inset of
  // 64, content that fits rests at 0 instead of -64.
  const auto noInset = [](ScrollView& view) { view.setContentInset({}); };
  const std::vector<Case> cases = {
      {"a taller view, then content that fits", {320, 2000}, {}, {taller, contentOf(700)}, {0, 0}},
      {"content that fits, then a taller view", {320, 2000}, {}, {contentOf(700), taller}, {0, 0}},
      {"a taller view, then shorter content", {320, 2000}, {}, {taller, contentOf(1000)}, {0, 200}},
      {"shorter content, then a taller view", {320, 2000}, {}, {contentOf(1000), taller}, {0, 200}},
      {"a taller view under a top inset", {320, 600}, {64, 0, 0, 0}, {taller}, {0, -64}},
      {"no more bottom inset", {320, 2000}, {0, 0, 100, 0}, {noInset}, {0, 1520}},
      {"no more top inset over content that fits", {320, 100}, {64, 0, 0, 0}, {noInset}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This subclass skips the base class's layout pass, so the correction has to work without it.
    // The fixture's own scroll view stays untouched here, and the shared delegate hears only from
    // this one.
    const auto view = View::make<SelfLayingOutScrollView>({0, 0, 320, 480});
    window->addSubview(view);
    view->setContentSize(c.content);
    view->setContentInset(c.inset);
    view->setDelegate(delegate);
    // Starting from the computed end covers the insets too, so each case begins at the very edge
    // of its range.
    view->setContentOffset(view->maximumContentOffset());
    delegate->offsets.clear();
    for (const auto& change : c.changes) change(*view);
    window->layoutIfNeeded();
    EXPECT_EQ(view->contentOffset(), c.expected) << view->contentOffset().description();
    // Calling back() on an empty vector is undefined, so a missing report is recorded as a failure
    // first and the remaining cases still run.
    if (delegate->offsets.empty()) {
      ADD_FAILURE() << "the delegate was not told";
    } else {
      EXPECT_EQ(delegate->offsets.back(), c.expected) << "the delegate was told the last move";
    }
    view->removeFromSuperview();
  }
}

// A size the view only passes through, as a turn places a screen in steps, leaves the offset
// where it was once the range allows it again; a move of the content in between is kept.
TEST_F(ScrollViewTest, ASizePassedThroughKeepsThePlace) {
  struct Case {
    const char* name;
    std::function<void(ScrollView&)> between;
    Point expected;
  };
  const std::vector<Case> cases = {
      {"back to the size", [](ScrollView&) {}, {0, 1520}},
      {"longer content meanwhile",
       [](ScrollView& view) {
         view.setContentSize({320, 2100});
       },
       {0, 1520}},
      {"shorter content meanwhile",
       [](ScrollView& view) {
         view.setContentSize({320, 1900});
       },
       {0, 1420}},
      {"a scroll meanwhile",
       [](ScrollView& view) {
         view.setContentOffset({0, 1000});
       },
       {0, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scrollView->setFrame({0, 0, 320, 480});
    scrollView->setContentSize({320, 2000});
    scrollView->setContentOffset({0, 1520});
    scrollView->setFrame({0, 0, 320, 502});
    window->layoutIfNeeded();
    // 2000 - 502 = 1498: the passing size really does move the content. The layout pass before
    // this check does not make the view forget 1520.
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, 1498}));
    // Back at 480 the remembered 1520 is limited by the content of that moment: 2100 allows it,
    // 1900 gives 1900 - 480 = 1420. A scroll to 1000 replaces the remembered place altogether.
    c.between(*scrollView);
    scrollView->setFrame({0, 0, 320, 480});
    window->layoutIfNeeded();
    EXPECT_EQ(scrollView->contentOffset(), c.expected);
  }
}

// The place kept through a size the view passes through is given back within the change or not
// at all: content that changes later, or after a move was asked for, leaves the content where it
// was shown.
TEST_F(ScrollViewTest, APlaceKeptThroughASizeEndsWithTheChange) {
  struct Case {
    const char* name;
    float contentHeight;
    // The view takes the first height, is scrolled to the offset, then takes the others.
    std::vector<float> heights;
    float offset;
    float shown;
    std::function<void()> later;
  };
  const auto growContent = [this] { scrollView->setContentSize({320, 2100}); };
  // With content of 400, the first height allows an offset of 400 - 260 = 140. At 502 and at 480
  // the content fits, so 0 is shown. Growth to 2100 would make 140 reachable again, and a place
  // still remembered would show up as a jump.
  const auto turnUpright = std::vector<float>{260, 502, 480};
  const std::vector<Case> cases = {
      {"rows arrive two minutes after a turn", 400, turnUpright, 140, 0,
       [&] {
         RunLoop::main().runFor(120);
         growContent();
       }},
      {"the place shown asked for, content grown a minute later", 400, turnUpright, 140, 0,
       [&] {
         scrollView->setContentOffset({0, 0});
         RunLoop::main().runFor(60);
         growContent();
       }},
      {"the place shown asked for within the turn, then new content", 400, turnUpright, 140, 0,
       [&] {
         scrollView->setContentOffset({0, 0});
         growContent();
       }},
      {"scrolled away and back to the end, then new content",
       2000,
       {480, 900},
       1520,
       1100,
       [&] {
         // The first drag leaves the end and the second flings back to it, now 2000 - 900 = 1100.
         // Content of 2100 would allow 1200, so a remembered 1520 would pull the view 100 points
         // further.
         drag({160, 300}, {160, 400});
         RunLoop::main().runFor(5);
         drag({160, 400}, {160, 100});
         RunLoop::main().runFor(5);
         // A failed ASSERT inside a lambda leaves only the lambda: the content then does not grow,
         // but the test goes on to the check after it.
         ASSERT_EQ(scrollView->contentOffset(), (Point{0, 1100})) << "back at the end";
         growContent();
       }},
      {"a keyboard shown and hidden, content grown later",
       2000,
       {264, 480},
       1736,
       1520,
       [&] {
         // At 264 high the end was 1736, at 480 it is 1520. Growth to 2100 raises it to 1620,
         // where a remembered 1736 would land.
         RunLoop::main().runFor(30);
         growContent();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scrollView->setFrame({0, 0, 320, 480});
    scrollView->setContentSize({320, c.contentHeight});
    scrollView->setFrame({0, 0, 320, c.heights.front()});
    // The offset must follow the first height, since that height is what makes it reachable: 1736
    // needs a view 264 high, not 480.
    scrollView->setContentOffset({0, c.offset});
    for (std::size_t i = 1; i < c.heights.size(); ++i) {
      scrollView->setFrame({0, 0, 320, c.heights[i]});
    }
    window->layoutIfNeeded();
    ASSERT_EQ(scrollView->contentOffset(), (Point{0, c.shown}))
        << scrollView->contentOffset().description();
    c.later();
    EXPECT_EQ(scrollView->contentOffset(), (Point{0, c.shown}))
        << scrollView->contentOffset().description();
    // Not every case runs the clock itself, so this lets the current change end before the next
    // case reuses the view.
    RunLoop::main().runFor(5);
  }
}

TEST_F(ScrollViewTest, AFingerHoldsTheContentThroughAChangeThatThenSpringsIntoTheNewRange) {
  scrollView->setContentOffset({0, 1520});
  window->sendTouch(1, TouchPhase::Began, {160, 300});
  window->sendTouch(1, TouchPhase::Moved, {160, 290});
  window->sendTouch(1, TouchPhase::Moved, {160, 280});
  ASSERT_TRUE(scrollView->isDragging());
  const Point held = scrollView->contentOffset();
  // The new furthest offset is 1000 - 800 = 200, far below the held one. The correction waits for
  // the lift, because moving the content now would pull it from under the finger.
  scrollView->setFrame({0, 0, 320, 800});
  scrollView->setContentSize({320, 1000});
  window->layoutIfNeeded();
  EXPECT_EQ(scrollView->contentOffset(), held);
  RunLoop::main().runFor(0.1);
  window->sendTouch(1, TouchPhase::Ended, {160, 280});
  RunLoop::main().runFor(5);
  EXPECT_EQ(scrollView->contentOffset(), (Point{0, 200}));
}

TEST_F(ScrollViewTest, AnAnimatedMoveKeepsItsTargetThroughASizeChange) {
  scrollView->setContentOffset({0, 1500}, true);
  scrollView->setFrame({0, 0, 320, 800});
  window->layoutIfNeeded();
  RunLoop::main().runFor(1);
  // The end is 2000 - 800 = 1200 by now, yet a move asked for in code is not shortened to it,
  // unlike the glide in the next test.
  EXPECT_EQ(scrollView->contentOffset(), (Point{0, 1500})) << "the move's own target";
}

TEST_F(ScrollViewTest, AGlideEndsWithinTheEndOfAViewThatGrewMeanwhile) {
  scrollView->setContentOffset({0, 1200});
  // 100 points in 10 frames is 600 points a second, enough to carry the glide from beyond 1200 to
  // the limit of 1520.
  drag({160, 400}, {160, 300});
  ASSERT_TRUE(scrollView->isDecelerating());
  ASSERT_EQ(delegate->proposedTarget.y, 1520) << "a glide to the end";
  // The end drops to 1200 while the content is already past it. The glide keeps running, but has
  // to finish at the new end and not at the target it proposed.
  scrollView->setFrame({0, 0, 320, 800});
  window->layoutIfNeeded();
  EXPECT_TRUE(scrollView->isDecelerating());
  RunLoop::main().runFor(10);
  EXPECT_EQ(scrollView->contentOffset(), (Point{0, 1200}));
}

TEST_F(ScrollViewTest, DelayedContentTouchesReachContentOnlyWhenNotADrag) {
  auto content = View::make<TouchLogView>({0, 0, 320, 2000});
  scrollView->addSubview(content);

  // A quick tap reaches the content when it lifts.
  window->sendTouch(1, TouchPhase::Began, {100, 100});
  // The touch is held back while it could still become a drag; the lift settles that, and both
  // phases are then delivered together.
  EXPECT_TRUE(content->log.empty());
  window->sendTouch(1, TouchPhase::Ended, {100, 100});
  EXPECT_EQ(content->log, (std::vector<std::string>{"began", "ended"}));

  // A resting finger reaches it after the delay; a drag then takes the touch back.
  content->log.clear();
  window->sendTouch(1, TouchPhase::Began, {100, 100});
  RunLoop::main().runFor(ScrollView::kContentTouchDelay + 0.01);
  EXPECT_EQ(content->log, (std::vector<std::string>{"began"}));
  window->sendTouch(1, TouchPhase::Moved, {100, 60});
  EXPECT_TRUE(scrollView->isDragging());
  window->sendTouch(1, TouchPhase::Ended, {100, 60});
  // The move that turned into the drag is not passed on, and neither is the lift: after the
  // cancellation the content hears no more of this touch.
  EXPECT_EQ(content->log, (std::vector<std::string>{"began", "cancelled"}));

  // A drag at once is never seen by the content.
  content->log.clear();
  drag({100, 300}, {100, 200});
  EXPECT_TRUE(content->log.empty());
}

// Content taken off the window while its touch is held back (a link replaced the screen) never
// hears of that touch, also where the lift comes after the delay ran out; nor does the view that
// now lies under the finger.
TEST_F(ScrollViewTest, ContentReplacedWhileItsTouchIsHeldBackHearsNothingOfIt) {
  for (const double lift : {0.05, ScrollView::kContentTouchDelay + 0.1}) {
    SCOPED_TRACE(lift);
    auto button = View::make<TrackingControl>({0, 0, 320, 100});
    int pressed = 0;
    button->addHandler([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
    scrollView->addSubview(button);
    window->sendTouch(1, TouchPhase::Began, {100, 50});
    RunLoop::main().runFor(0.03);
    // The touch is still held back at this point, so the button has not been told of it and there
    // is nothing to cancel on it.
    scrollView->removeFromSuperview();
    auto replacement = View::make<TouchLogView>({0, 0, 320, 480});
    // Covers the same spot as the removed content, so a touch that was looked up again by its
    // position would show in this log.
    window->addSubview(replacement);
    RunLoop::main().runFor(lift);
    window->sendTouch(1, TouchPhase::Ended, {100, 50});
    RunLoop::main().runFor(1);
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(button->isTracking());
    EXPECT_TRUE(replacement->log.empty());
    // Put back, the content takes the next press.
    replacement->removeFromSuperview();
    window->addSubview(scrollView);
    window->sendTouch(2, TouchPhase::Began, {100, 50});
    window->sendTouch(2, TouchPhase::Ended, {100, 50});
    EXPECT_EQ(pressed, 1);
    // The next round adds a new button in the same place, and this one's handler refers to a
    // counter that ends with the round.
    button->removeFromSuperview();
  }
}

// A press held back by the content delay, on a screen that then asks for a page, presses nothing
// under the sliding page: it is cancelled where the delay lets it go (the button never sees it),
// at its lift, or at the lift of a press the button took before the screen asked. In front
// again, the screen takes the next press.
TEST_F(ScrollViewTest, AHeldPressOnAScreenThatAsksForAPageIsCancelled) {
  const double delay = ScrollView::kContentTouchDelay;
  const struct {
    const char* name;
    double ask;   // after the press
    double lift;  // after the ask, within the page's slide
    bool taken;   // the button took the press before the screen asked
  } cases[] = {{"lifted while held", 0.03, 0.02, false},
               {"let go by the delay during the slide", 0.03, delay + 0.02, false},
               {"taken before the ask", delay + 0.02, 0.05, true}};
  const auto root = std::make_shared<ViewController>();
  window->setRootViewController(root);
  // The scroll view moves from the window into the root controller's view, so that it belongs to
  // the screen that presents the page.
  scrollView->removeFromSuperview();
  root->view()->addSubview(scrollView);
  auto button = View::make<TrackingControl>({0, 0, 320, 100});
  int pressed = 0;
  button->addHandler([&](Control&) { ++pressed; }, ControlEventTouchUpInside);
  scrollView->addSubview(button);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pressed = 0;
    window->sendTouch(1, TouchPhase::Began, {100, 50});
    RunLoop::main().runFor(c.ask);
    // Animated, so that the lift falls within the slide, while the screen below is still partly in
    // view.
    root->presentViewController(std::make_shared<ViewController>(), true);
    RunLoop::main().runFor(c.lift);
    // A press the button already took is still tracked during the slide and ends without an action
    // at the lift. A held one never gets as far as tracking, even once the delay has run out.
    EXPECT_EQ(button->isTracking(), c.taken);
    window->sendTouch(1, TouchPhase::Ended, {100, 50});
    RunLoop::main().runFor(1);
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(button->isTracking());

    // Dismissed without animation, so the screen is in front again at once and the second press
    // can follow without running the clock.
    root->dismissViewController(false);
    window->sendTouch(2, TouchPhase::Began, {100, 50});
    window->sendTouch(2, TouchPhase::Ended, {100, 50});
    EXPECT_EQ(pressed, 1);
  }
  window->setRootViewController(nullptr);
}

TEST_F(ScrollViewTest, ControlsAndUncancellableContentKeepTheirTouches) {
  auto control = View::make<TrackingControl>({0, 0, 320, 100});
  scrollView->addSubview(control);
  // Without the delay the content gets its touch at once, so these drags test only whether the
  // scroll view may take it back.
  scrollView->setDelaysContentTouches(false);
  drag({100, 50}, {100, 10});
  EXPECT_EQ(delegate->dragsBegun, 0) << "a control keeps the touch";

  auto plain = View::make<TouchLogView>({0, 100, 320, 100});
  scrollView->addSubview(plain);
  scrollView->setCanCancelContentTouches(false);
  // Starts and ends between 100 and 200, inside the plain view. The control's drag did not scroll,
  // so the view still lies at that place.
  drag({100, 180}, {100, 110});
  EXPECT_EQ(delegate->dragsBegun, 0);
  EXPECT_EQ(plain->log.back(), "ended");

  scrollView->setCanCancelContentTouches(true);
  drag({100, 180}, {100, 110});
  EXPECT_EQ(delegate->dragsBegun, 1);
  EXPECT_EQ(plain->log.back(), "cancelled");
}

TEST_F(ScrollViewTest, ADragAcrossTheOnlyScrollableAxisIsLeftToOthers) {
  auto outerPan = std::make_shared<PanGestureRecognizer>();
  int outerBegan = 0;
  outerPan->addAction([&](GestureRecognizer& r) {
    if (r.state() == GestureRecognizerState::Began) ++outerBegan;
  });
  window->addGestureRecognizer(outerPan);

  // Content as wide as the view scrolls only vertically. This drag is 150 across and 10 down, so
  // the scroll view lets it pass to the window's recognizer.
  drag({100, 200}, {250, 210});
  EXPECT_EQ(delegate->dragsBegun, 0);
  EXPECT_EQ(outerBegan, 1);

  // Mostly vertical, so the scroll view takes it and the outer count stays at 1. With scrolling
  // disabled, the same drag goes to the window instead.
  drag({100, 300}, {110, 150});
  EXPECT_EQ(delegate->dragsBegun, 1);
  EXPECT_EQ(outerBegan, 1);

  scrollView->setScrollEnabled(false);
  drag({100, 300}, {110, 150});
  EXPECT_EQ(delegate->dragsBegun, 1);
  EXPECT_EQ(outerBegan, 2);
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesAsLittleAsNeeded) {
  // At offset y the uninset part shows content from y + 20 to y + 470, so 450 points. Offsets
  // range from -20 to 2000 + 10 - 480 = 1530.
  scrollView->setContentInset({20, 0, 10, 0});
  struct Case {
    Rect rect;
    float expectedY;
  };
  const Case cases[] = {
      {{0, 100, 10, 50}, 0},               // already visible
      {{0, 900, 10, 50}, 900 + 50 - 470},  // bottom edge to the bottom inset
      {{0, 10, 10, 50}, -10},              // top edge to the top inset
      {{0, 1000, 10, 900}, 980},           // taller than the view: its top shows
      {{0, 1990, 10, 100}, 1530},          // clamped at the end of the content
  };
  for (const auto& c : cases) {
    // Every case starts from 0, since the smallest move depends on where the content is.
    scrollView->setContentOffset({0, 0});
    scrollView->scrollRectToVisible(c.rect, false);
    EXPECT_FLOAT_EQ(scrollView->contentOffset().y, c.expectedY) << c.rect.description();
  }
}

TEST_F(ScrollViewTest, ScrollToTopNeedsExactlyOneWillingScrollView) {
  scrollView->setContentOffset({0, 500});
  delegate->shouldScrollToTop = false;
  EXPECT_FALSE(ScrollView::scrollToTop(*window));

  // An unset answer leaves the decision to the scroll view's own setting, which makes it a
  // candidate again.
  delegate->shouldScrollToTop.reset();
  auto other = View::make<ScrollView>({0, 0, 100, 100});
  window->addSubview(other);
  EXPECT_FALSE(ScrollView::scrollToTop(*window)) << "two candidates: neither scrolls";
  other->setScrollsToTop(false);
  EXPECT_TRUE(ScrollView::scrollToTop(*window));
  // The return value only says that a scroll view accepted; the content reaches the top as the
  // clock runs.
  RunLoop::main().runFor(1);
  EXPECT_EQ(scrollView->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, FlashedIndicatorsShowForScrollableAxesThenFade) {
  const auto visibleIndicators = [&] {
    int count = 0;
    for (const auto& sublayer : scrollView->layer().sublayers()) {
      if (sublayer->opacity() > 0) ++count;
    }
    return count;
  };
  scrollView->addSubview(View::make({0, 0, 10, 10}));
  // One layer belongs to the added subview and two to the indicators, which exist even while they
  // are invisible.
  EXPECT_EQ(scrollView->layer().sublayers().size(), 3u);
  EXPECT_EQ(scrollView->subviews().size(), 1u) << "indicators are no subviews";
  scrollView->flashScrollIndicators();
  // The horizontal indicator stays hidden, because content as wide as the view has nothing to
  // scroll on that axis.
  EXPECT_EQ(visibleIndicators(), 2) << "the content view and the vertical indicator";
  RunLoop::main().runFor(1);
  EXPECT_EQ(visibleIndicators(), 1);
  scrollView->setShowsVerticalScrollIndicator(false);
  scrollView->flashScrollIndicators();
  EXPECT_EQ(visibleIndicators(), 1);
}

}  // namespace
}  // namespace platform
