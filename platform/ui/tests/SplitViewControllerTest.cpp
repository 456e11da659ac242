/*
 * Checks how a split view controller lays out a list and a detail pane on a pad-sized screen, and
 * which appearance, rotation and containment callbacks the panes get. Recording controllers write
 * into one shared log, which tests clear before the step they examine and then compare as a whole.
 * Whether the list shows in portrait depends on the delegate, so each test first decides whether
 * to set one and keep it alive.
 */
#include "platform/ui/SplitViewController.h"

#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Compositor.h"

namespace platform {
namespace {

using test::ControllerTest;
using test::Log;

// Answers false for both orientations, so the list stays beside the detail pane in portrait too.
class KeepsListShown final : public SplitViewControllerDelegate {
 public:
  std::optional<bool> splitViewControllerShouldHideViewController(SplitViewController&,
                                                                  ViewController&,
                                                                  InterfaceOrientation) override {
    return false;
  }
};

// Base and members are built before the constructor body runs, so the pad profile is in place
// before any controller exists. The body then attaches the panes.
struct SplitScene : ControllerTest {
  SplitScene() : ControllerTest(PlatformProfile::pad()) {
    split->setViewControllers({list, detail});
    // Drops what attaching the panes logged, so that tests see the callbacks from show() onwards.
    log.clear();
  }
  void show() {
    window->setRootViewController(split);
    window->layoutIfNeeded();
  }
  std::shared_ptr<SplitViewController> split = std::make_shared<SplitViewController>();
  std::shared_ptr<test::RecordingController> list = make("list"), detail = make("detail");
};

TEST(SplitViewControllerTest, ListBesideDetailWhenTheDelegateKeepsItShown) {
  SplitScene s;
  // Held in a local for the whole test, because the split view controller does not keep its
  // delegate alive.
  const auto delegate = std::make_shared<KeepsListShown>();
  s.split->setDelegate(delegate);
  s.show();
  EXPECT_EQ(s.list->view()->frame(), Rect(0, 0, 320, 1024));
  // The detail pane starts one point after the 320-point list and takes the rest: 768 - 321 = 447.
  EXPECT_EQ(s.detail->view()->frame(), Rect(321, 0, 447, 1024));
  EXPECT_EQ(s.list->splitViewController(), s.split);
  EXPECT_EQ(s.log, (Log{"list didLoad", "detail didLoad", "list willAppear", "detail willAppear",
                        "list didAppear", "detail didAppear"}));
}

TEST(SplitViewControllerTest, WithoutDelegateTheListHidesInPortraitAndReturnsInLandscape) {
  SplitScene s;
  s.show();
  // Hidden means taken out of the view tree, not just moved aside or made transparent.
  EXPECT_EQ(s.list->view()->superview(), nullptr);
  EXPECT_EQ(s.detail->view()->frame(), Rect(0, 0, 768, 1024));
  s.log.clear();

  Application::shared()->rotate(InterfaceOrientation::LandscapeLeft);
  s.run();
  EXPECT_EQ(s.list->view()->frame(), Rect(0, 0, 320, 768));
  // In landscape the width is 1024, so the detail pane gets 1024 - 321 = 703.
  EXPECT_EQ(s.detail->view()->frame(), Rect(321, 0, 703, 768));
  // The list appears after both panes hear that the turn will happen and before either hears of
  // its animation, so it takes part in the animation as a visible pane.
  EXPECT_EQ(s.log, (Log{"list willRotate 3 4", "detail willRotate 3 4", "list willAppear",
                        "list didAppear", "list willAnimate 3", "detail willAnimate 3",
                        "list didRotate 1", "detail didRotate 1"}));
}

// The list that a turn upright hides is only covered: an alert or a sheet it keeps stays through
// turns, and goes once the list leaves the split view for good.
TEST(SplitViewControllerTest, TheListHiddenUprightKeepsWhatItShowsUntilItLeaves) {
  SplitScene s;
  s.show();
  bool takenAway = false;
  const auto kept = s.list->keepAlongside([&] { takenAway = true; });
  for (const auto orientation :
       {InterfaceOrientation::LandscapeLeft, InterfaceOrientation::Portrait}) {
    Application::shared()->rotate(orientation);
    s.run();
    // The two checks differ on purpose: upright the list's view has no window, yet the controller
    // still counts as part of the hierarchy, and that is what keeps its alert or sheet.
    EXPECT_EQ(s.list->view()->window() != nullptr, isLandscape(orientation));
    EXPECT_TRUE(s.list->isInWindowHierarchy());
  }
  EXPECT_FALSE(takenAway);

  // Replacing the list takes it out for good, so now the callback must run.
  s.split->setViewControllers({s.make("other"), s.detail});
  s.run();
  EXPECT_FALSE(s.list->isInWindowHierarchy());
  EXPECT_TRUE(takenAway);
}

TEST(SplitViewControllerTest, ReplacingAPaneMovesOnlyThatPane) {
  SplitScene s;
  s.split->setDelegate(std::make_shared<KeepsListShown>());  // dropped at once: list hides
  s.show();
  const auto other = s.make("other");
  s.log.clear();

  s.split->setViewControllers({s.list, other});
  s.window->layoutIfNeeded();
  // The old pane finishes leaving before the new one starts to arrive, and the list, present in
  // both arrays, logs nothing.
  EXPECT_EQ(s.log, (Log{"detail willMoveTo none", "detail willDisappear", "detail didDisappear",
                        "detail didMoveTo none", "other willMoveTo parent", "other didLoad",
                        "other willAppear", "other didAppear", "other didMoveTo parent"}));
  EXPECT_EQ(s.split->childViewControllers().size(), 2u);
  EXPECT_EQ(other->view()->frame(), Rect(0, 0, 768, 1024));
}

// A pane's screen sliding out to its left, as in a push inside the pane, shows only within the
// pane: never over the list beside it.
TEST(SplitViewControllerTest, WhatAPaneDrawsStaysInsideThePane) {
  SplitScene s;
  const auto delegate = std::make_shared<KeepsListShown>();
  s.split->setDelegate(delegate);
  s.show();
  // Without an opaque white list the pixel below could not tell the list from what covers it.
  s.list->view()->setBackgroundColor(Color::white(1));
  // Inside the detail pane, which starts at x 321, this view would cover window x 21 to 321 and so
  // lie over the list if it were not clipped.
  const auto leaving = View::make({-300, 100, 300, 100});
  leaving->setBackgroundColor(Color::rgba(1, 0, 0));
  s.detail->view()->addSubview(leaving);

  Compositor compositor(Screen::main());
  compositor.renderFrame();
  const auto frame = compositor.image({100, 150, 1, 1});
  ASSERT_NE(frame, nullptr);
  // The sampled point (100, 150) lies in the overlap. White has a full green part and the red view
  // has none, so a high green value means the list shows.
  const Image::Pixel overTheList = frame->pixelAt(0, 0);
  EXPECT_GT(overTheList.green, 200) << "the detail pane drew over the list";
}

}  // namespace
}  // namespace platform
