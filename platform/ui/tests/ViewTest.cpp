/*
 * Checks how views resize, order, lay out, hit-test and convert coordinates by building small
 * trees and comparing frames, logs or returned views with worked results. Cases that depend on
 * time or deferred work create a ScopedManualClock first and then advance it through
 * RunLoop::main().runFor, so layout and animations run only at chosen points. Where the order of
 * callbacks matters, several HierarchyRecordingView objects write into one shared vector, which
 * shows the order between views as well as within one. Those tests clear the vector after setup,
 * so the expected lists hold only what the tested step caused.
 */
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Allows a difference of 1e-3 because scaled, rotated and shared-out frames come from
// floating-point arithmetic. Each line streams the whole actual rectangle, so one wrong edge still
// shows the full result.
void expectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.minX(), expected.minX(), 1e-3) << actual.description();
  EXPECT_NEAR(actual.minY(), expected.minY(), 1e-3) << actual.description();
  EXPECT_NEAR(actual.width(), expected.width(), 1e-3) << actual.description();
  EXPECT_NEAR(actual.height(), expected.height(), 1e-3) << actual.description();
}

struct AutoresizeCase {
  std::uint32_t mask;
  Rect expected;
};

TEST(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
  // Superview 100 × 100 grows to 160 × 130; the child sits at (10, 20, 30, 40), leaving
  // margins of 60 (right) and 40 (bottom).
  const AutoresizeCase cases[] = {
      {AutoresizingNone, {10, 20, 30, 40}},
      {AutoresizingFlexibleWidth, {10, 20, 90, 40}},
      {AutoresizingFlexibleLeftMargin, {70, 20, 30, 40}},
      {AutoresizingFlexibleRightMargin, {10, 20, 30, 40}},
      // 60 shared by left 10 and width 30: 15 and 45.
      {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth, {25, 20, 75, 40}},
      // 60 shared by 10, 30, 60.
      {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth | AutoresizingFlexibleRightMargin,
       {16, 20, 48, 40}},
      // 30 shared by top 20 and height 40.
      {AutoresizingFlexibleTopMargin | AutoresizingFlexibleHeight, {10, 30, 30, 60}},
      {AutoresizingFlexibleHeight | AutoresizingFlexibleBottomMargin, {10, 20, 30, 55}},
  };
  for (const AutoresizeCase& c : cases) {
    // Each case builds a new pair, since a resize changes the child's frame and would otherwise
    // become the start of the next case.
    const auto parent = View::make({0, 0, 100, 100});
    const auto child = View::make({10, 20, 30, 40});
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    // The mask and the parent link must be in place before this line, because the change of 60 ×
    // 30 is shared out while the frame is set. With only the width flexible, the child takes all
    // 60 and goes from 30 to 90.
    parent->setFrame({0, 0, 160, 130});
    // All cases fail on the same line below, so the trace adds the mask to tell them apart.
    SCOPED_TRACE(c.mask);
    expectRect(child->frame(), c.expected);
  }
}

TEST(ViewTest, ZeroSizedFlexiblePartsShareEqually) {
  const auto parent = View::make({0, 0, 100, 100});
  // Left margin and width are both 0, so there are no proportions to share by. The extra 40 is
  // then halved: the margin becomes 20 and the width 20.
  const auto child = View::make({0, 0, 0, 100});
  child->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth);
  parent->addSubview(child);
  parent->setBounds({0, 0, 140, 100});
  expectRect(child->frame(), {20, 0, 20, 100});

  // With autoresizing off, growing the parent from 140 to 200 must leave the child as the first
  // resize left it.
  parent->setAutoresizesSubviews(false);
  parent->setBounds({0, 0, 200, 100});
  expectRect(child->frame(), {20, 0, 20, 100});
}

// Writes one line for each hook it receives. The log pointer is null until recorder() sets it and
// is not owned, so tests declare the vector before the views and it outlives them.
class HierarchyRecordingView : public View {
 public:
  std::vector<std::string>* log = nullptr;
  std::string name;

  void willMoveToSuperview(const std::shared_ptr<View>& s) override {
    log->push_back(name + " willMoveToSuperview " + (s ? "view" : "nil"));
  }
  void willMoveToWindow(const std::shared_ptr<Window>& w) override {
    log->push_back(name + " willMoveToWindow " + (w ? "window" : "nil"));
  }
  void didMoveToWindow() override { log->push_back(name + " didMoveToWindow"); }
  void didMoveToSuperview() override { log->push_back(name + " didMoveToSuperview"); }
  void didAddSubview(const std::shared_ptr<View>&) override {
    log->push_back(name + " didAddSubview");
  }
  void willRemoveSubview(const std::shared_ptr<View>& v) override {
    // Notes whether the superview link still exists, which pins this hook to the time before the
    // child is detached.
    log->push_back(name + " willRemoveSubview attached=" + (v->superview() ? "yes" : "no"));
  }
  void layoutSubviews() override {
    log->push_back(name + " layoutSubviews");
    // Runs after the entry is written, so layout that the callback triggers is logged behind this
    // view's own line.
    if (onLayout) onLayout();
  }
  std::function<void()> onLayout;
};

// The default size of 10 × 10 matters to the layout test, which needs a real size change when it
// sets bounds of 5 × 5.
std::shared_ptr<HierarchyRecordingView> recorder(std::vector<std::string>& log, std::string name,
                                                 Rect frame = {0, 0, 10, 10}) {
  auto view = View::make<HierarchyRecordingView>(frame);
  view->log = &log;
  view->name = std::move(name);
  return view;
}

TEST(ViewTest, ReorderingKeepsEverySubviewOnce) {
  auto parent = View::make();
  std::vector<std::shared_ptr<View>> children;
  for (int i = 0; i < 3; ++i) {
    children.push_back(View::make());
    parent->addSubview(children.back());
  }
  // Moves the first child to the end: 0, 1, 2 becomes 1, 2, 0. Sending child 2 to the back then
  // gives 2, 1, 0, with no view lost or doubled.
  parent->bringSubviewToFront(*children[0]);
  EXPECT_EQ(parent->subviews(),
            (std::vector<std::shared_ptr<View>>{children[1], children[2], children[0]}));
  parent->sendSubviewToBack(*children[2]);
  EXPECT_EQ(parent->subviews(),
            (std::vector<std::shared_ptr<View>>{children[2], children[1], children[0]}));
  // The layer tree must follow the same order as the view list, or drawing and hit testing would
  // disagree about what is on top.
  EXPECT_EQ(
      parent->layer().sublayers(),
      (std::vector<std::shared_ptr<Layer>>{children[2]->layerPointer(), children[1]->layerPointer(),
                                           children[0]->layerPointer()}));
}

TEST(ViewTest, HooksComeInThePlatformOrder) {
  ScopedManualClock clock;
  std::vector<std::string> log;
  const auto window = Window::make();
  const auto parent = recorder(log, "parent");
  window->addSubview(parent);
  const auto child = recorder(log, "child");
  // Drops the entries the parent made while it joined the window.
  log.clear();
  parent->addSubview(child);
  EXPECT_EQ(log, (std::vector<std::string>{"child willMoveToSuperview view",
                                           "child willMoveToWindow window", "child didMoveToWindow",
                                           "child didMoveToSuperview", "parent didAddSubview"}));
  log.clear();
  // On removal the parent hears first, while the child is still attached; on adding it hears last,
  // once the child is in place.
  child->removeFromSuperview();
  EXPECT_EQ(log,
            (std::vector<std::string>{"parent willRemoveSubview attached=yes",
                                      "child willMoveToSuperview nil", "child willMoveToWindow nil",
                                      "child didMoveToWindow", "child didMoveToSuperview"}));
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_TRUE(parent->layer().sublayers().empty());
}

TEST(ViewTest, LayoutIsDeferredToTheRunLoopAndRunsTopDown) {
  ScopedManualClock clock;
  std::vector<std::string> log;
  const auto root = recorder(log, "root");
  const auto a = recorder(log, "a");
  const auto b = recorder(log, "b");
  root->addSubview(a);
  a->addSubview(b);
  // Lets the layout requested by building the tree run now, so it does not mix with the passes
  // checked below.
  RunLoop::main().runFor(0.01);
  log.clear();

  // The parent's layout resizes a child, which then needs layout in the same pass.
  root->onLayout = [&] { a->setBounds({0, 0, 5, 5}); };
  // Marked before the root on purpose: the result must follow depth in the tree, not the order of
  // the requests.
  b->setNeedsLayout();
  root->setNeedsLayout();
  EXPECT_TRUE(log.empty()) << "setNeedsLayout must not lay out at once";
  RunLoop::main().runFor(0.01);
  EXPECT_EQ(log, (std::vector<std::string>{"root layoutSubviews", "a layoutSubviews",
                                           "b layoutSubviews"}));

  log.clear();
  a->setNeedsLayout();
  b->layoutIfNeeded();  // starts from the outermost view that needs layout
  EXPECT_EQ(log, (std::vector<std::string>{"a layoutSubviews"}));
  // The pending pass finds nothing left to do, as the forced layout above already cleared the
  // need.
  RunLoop::main().runFor(0.01);
  EXPECT_EQ(log.size(), 1u) << "laid out once only";
}

TEST(ViewTest, HitTestingSkipsHiddenTransparentDisabledAndAnimatingViews) {
  ScopedManualClock clock;
  const auto root = View::make({0, 0, 100, 100});
  const auto back = View::make({0, 0, 50, 50});
  const auto front = View::make({0, 0, 50, 50});
  root->addSubview(back);
  root->addSubview(front);
  EXPECT_EQ(root->hitTest({10, 10}), front) << "the last subview is on top";
  EXPECT_EQ(root->hitTest({70, 70}), root);
  EXPECT_EQ(root->hitTest({100, 100}), nullptr) << "bounds exclude their far edges";

  front->setHidden(true);
  EXPECT_EQ(root->hitTest({10, 10}), back);
  front->setHidden(false);
  // The limit is 0.01: an alpha just below it makes the view unreachable, while exactly 0.01 still
  // takes the touch.
  front->setAlpha(0.009f);
  EXPECT_EQ(root->hitTest({10, 10}), back);
  front->setAlpha(0.01f);
  EXPECT_EQ(root->hitTest({10, 10}), front);
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({10, 10}), back);
  front->setUserInteractionEnabled(true);

  // An alpha of 0.5 is far above the limit, so only the running animation can explain the miss.
  View::animate(1, [&] { front->setAlpha(0.5f); });
  EXPECT_EQ(root->hitTest({10, 10}), back) << "animating views do not take touches";
  // Runs past the one-second duration, so the animation has ended.
  RunLoop::main().runFor(1.1);
  EXPECT_EQ(root->hitTest({10, 10}), front);
  View::animate(1, 0, ViewAnimationOptionAllowUserInteraction, [&] { front->setAlpha(1); });
  EXPECT_EQ(root->hitTest({10, 10}), front);

  // A subview outside its parent's bounds is not reached.
  const auto outside = View::make({60, 60, 30, 30});
  // The point (70, 70) lies inside this view but outside its 50 × 50 parent, so the search does
  // not descend and the root answers.
  back->addSubview(outside);
  EXPECT_EQ(root->hitTest({70, 70}), root);
}

TEST(ViewTest, ConversionGoesThroughRotatedAndScaledParents) {
  const auto window = Window::make();
  const auto scaled = View::make({100, 100, 100, 100});
  scaled->setTransform(AffineTransform::scale(2, 2));  // about its centre (150, 150)
  const auto rotated = View::make({0, 0, 40, 20});
  rotated->setTransform(AffineTransform::rotation(static_cast<float>(M_PI / 2)));
  window->addSubview(scaled);
  scaled->addSubview(rotated);
  // Doubling about the centre (150, 150) turns 100 × 100 into 200 × 200, so the origin moves to
  // 50.
  expectRect(scaled->frame(), {50, 50, 200, 200});
  // A quarter turn about (20, 10) swaps the sides, giving 20 × 40 around the same centre.
  expectRect(rotated->frame(), {10, -10, 20, 40});

  // The rotated view's origin: (-20, -10) from its centre (20, 10), turned a quarter to
  // (10, -20), lands at (30, -10) in `scaled`, which maps to 50 + 2 × (30, -10).
  const Point p = rotated->convertPointToView({0, 0}, nullptr);
  EXPECT_NEAR(p.x, 110, 1e-3);
  EXPECT_NEAR(p.y, 30, 1e-3);
  // A null target meant the window, so naming the window here must undo that conversion.
  const Point back = rotated->convertPointFromView(p, window.get());
  EXPECT_NEAR(back.x, 0, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
  expectRect(rotated->convertRectToView(rotated->bounds(), scaled.get()), {10, -10, 20, 40});

  // Bounds origin shifts the content: a point of a scrolled view.
  const auto scroller = View::make({0, 0, 100, 100});
  scroller->setBounds({0, 50, 100, 100});
  window->addSubview(scroller);
  // The bounds start at y 50, so content at 60 shows at 10.
  const Point q = scroller->convertPointToView({0, 60}, window.get());
  EXPECT_NEAR(q.y, 10, 1e-3);

  // Across windows through the screen.
  const auto other = Window::make();
  other->setFrame({0, 100, 320, 468});
  // The second window begins 100 lower on the screen, so y 150 in the first is 50 there.
  const Point r = window->convertPointToView({5, 150}, other.get());
  EXPECT_NEAR(r.x, 5, 1e-3);
  EXPECT_NEAR(r.y, 50, 1e-3);
}

TEST(ViewTest, SizeToFitUsesSizeThatFits) {
  class Fixed : public View {
   public:
    Size sizeThatFits(Size) const override { return {42, 17}; }
  };
  const auto view = View::make<Fixed>({5, 6, 1, 1});
  // Only the size changes, from 1 × 1 to 42 × 17; the origin (5, 6) stays.
  view->sizeToFit();
  expectRect(view->frame(), {5, 6, 42, 17});
  const Size intrinsic = View::make()->intrinsicContentSize();
  EXPECT_EQ(intrinsic.width, kViewNoIntrinsicMetric);
  EXPECT_EQ(View::make()->metadata().name(), "View");
  EXPECT_TRUE(Window::make()->metadata().isSubclassOf(ViewClass::shared()));
}

}  // namespace
}  // namespace platform
