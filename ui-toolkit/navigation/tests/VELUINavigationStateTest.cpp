/*
 * Covers the state that holds a screen's view, header and overlays in the navigation container,
 * and the transition that leads from one state to the next. Calls on the state act on the real
 * views of a shown controller, so most tests change a flag or push a screen and then read frames
 * and superviews. Animated changes are checked again after run() has passed their end. The order
 * of notices is read from a log the screens share.
 */
#include "ui-toolkit/navigation/VELUINavigationState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/navigation/VELUINavigationDefaultStateTransition.h"
#include "ui-toolkit/navigation/VELUINavigationOverlayView.h"
#include "ui-toolkit/navigation/tests/NavigationTestSupport.h"

namespace {

using platform::Rect;

class VELUINavigationStateTest : public ::testing::Test, public navtest::NavigationFixture {
 protected:
  VELUINavigationStateTest() {
    show(navigation);
    // Read only after the controller is shown, and kept as the state of the root screen. Tests
    // that look at a pushed screen's state ask the controller for topState() again.
    state = navigation->topState();
  }

  std::shared_ptr<navtest::RecordingScreen> a = screen("A");
  std::shared_ptr<VELUINavigationController> navigation = VELUINavigationController::create(a);
  std::shared_ptr<VELUINavigationState> state;
};

TEST_F(VELUINavigationStateTest, ACopyKeepsTheSupplyingWrappersOnly) {
  // The overlay, the hidden header and the orientation are set first so that they differ from a
  // new state's values; otherwise the checks below could not tell a copied value from a default.
  state->addOverlayView(platform::View::make(), [](const Rect& f, const Rect&) { return f; });
  state->setHeaderViewHidden(true, false);
  state->setInterfaceOrientation(platform::InterfaceOrientation::Portrait);

  const auto copy = state->copy();
  EXPECT_EQ(copy->containerView(), navigation->view());
  EXPECT_EQ(copy->viewControllerWrapper(), state->viewControllerWrapper());
  EXPECT_EQ(copy->headerControllerWrapper(), state->headerControllerWrapper());
  EXPECT_EQ(copy->footerControllerWrapper(), state->footerControllerWrapper());
  EXPECT_EQ(copy->initiatingControllerWrapper(), nullptr);
  EXPECT_TRUE(copy->overlays().empty());
  EXPECT_FALSE(copy->isHeaderViewHidden());
  EXPECT_EQ(copy->interfaceOrientation(), platform::InterfaceOrientation::Unknown);
}

TEST_F(VELUINavigationStateTest, HidingTheHeaderGivesItsRoomToTheView) {
  int completions = 0;
  // Only a call that reports success adds to the count. The second completion below counts on any
  // call, so even an unsuccessful one would show up.
  state->setHeaderViewHidden(true, true, [&](bool finished) { completions += finished; });
  run(0.41);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 568));
  EXPECT_EQ(state->headerView()->superview(), nullptr);

  // The flag it already has: nothing at all, not even the completion.
  state->setHeaderViewHidden(true, false, [&](bool) { ++completions; });
  EXPECT_EQ(completions, 1);

  state->setHeaderViewHidden(false, false);
  EXPECT_EQ(a->view()->frame(), Rect(0, 80, 320, 488));
  EXPECT_EQ(state->headerView()->superview(), navigation->view());
}

TEST_F(VELUINavigationStateTest, AScreenUnderTheTopEdgeFillsTheContainerAndShrinksItsViewport) {
  a->extends = true;
  EXPECT_EQ(state->frameForView(), Rect(0, 0, 320, 568));
  // The frame is applied by hand, since frameForView() only works it out. The viewport then starts
  // at 80, below the header that covers the top of the view.
  a->view()->setFrame(state->frameForView());
  EXPECT_EQ(state->viewport(), Rect(0, 80, 320, 488));
  a->extends = false;
  // The view still has the full 568 point frame from above. Once it no longer extends under the
  // header, nothing is taken off and the viewport equals the bounds.
  EXPECT_EQ(state->viewport(), a->view()->bounds());
}

TEST_F(VELUINavigationStateTest, AnOverlayAddedTwiceKeepsOneEntryWithTheNewerLayout) {
  const auto overlay = platform::View::make();
  state->addOverlayView(overlay, [](const Rect&, const Rect&) { return Rect(1, 1, 1, 1); });
  state->addOverlayView(overlay,
                        [](const Rect&, const Rect& view) { return view.insetBy(10, 10); });
  EXPECT_EQ(state->overlayViews().size(), 1u);
  // The second layout insets the screen's frame (0, 80, 320, 488) by 10 on every side. The first
  // one would have given (1, 1, 1, 1), so the newer one has replaced it.
  EXPECT_EQ(overlay->frame(), Rect(10, 90, 300, 468));
  EXPECT_EQ(overlay->superview(), navigation->view());
  state->removeOverlayView(overlay);
  EXPECT_TRUE(state->overlayViews().empty());
  EXPECT_EQ(overlay->superview(), nullptr);
}

// An overlay that stays on screen across every change of screen.
class StayingOverlay : public platform::View, public VELUINavigationOverlayView {
 public:
  bool shouldBePreservedBetweenViewController(
      const std::shared_ptr<platform::ViewController>&,
      const std::shared_ptr<platform::ViewController>&) override {
    return true;
  }
};

TEST_F(VELUINavigationStateTest, OnlyPreservableOverlaysSurviveAPush) {
  const auto staying = platform::View::make<StayingOverlay>();
  const auto leaving = platform::View::make();
  // Both overlays share one layout, so only the answer of StayingOverlay sets them apart.
  const auto keep = [](const Rect& f, const Rect&) { return f; };
  navigation->addOverlayView(staying, keep);
  navigation->addOverlayView(leaving, keep);
  navigation->pushViewController(screen("B"), false);
  EXPECT_THAT(navigation->topState()->overlayViews(), ::testing::ElementsAre(staying));
  EXPECT_EQ(staying->superview(), navigation->view());
  EXPECT_EQ(leaving->superview(), nullptr);
}

TEST(VELUINavigationDefaultStateTransitionTest, RectangleTweensMoveTheOriginOnly) {
  // Halfway from (0, 0) to (100, 50) is (50, 25). The size stays the 10 by 10 of the starting
  // rectangle and takes nothing from the 40 by 40 target.
  EXPECT_EQ(VELUINavigationDefaultStateTransition::rectTweenedFrom(Rect(0, 0, 10, 10),
                                                                   Rect(100, 50, 40, 40), 0.5f),
            Rect(50, 25, 10, 10));
}

TEST_F(VELUINavigationStateTest, ANextTransitionIsAppendedBehindTheLastOfTheChain) {
  const auto make = [&] {
    return VELUINavigationDefaultStateTransition::create(state, state, true, navigation,
                                                         navigation);
  };
  const auto first = make();
  const auto second = make();
  const auto third = make();
  first->setNextTransition(second, true);
  // Called on the first transition, yet the link lands on the second, the current end of the
  // chain. The animated flag is kept by the transition in front of the one it describes, so first
  // stays true and second gets false.
  first->setNextTransition(third, false);
  EXPECT_EQ(first->nextTransition(), second);
  EXPECT_TRUE(first->nextTransitionIsAnimated());
  EXPECT_EQ(second->nextTransition(), third);
  EXPECT_FALSE(second->nextTransitionIsAnimated());
}

TEST_F(VELUINavigationStateTest, HeadersThatChangeHearAppearAndDisappearInOrder) {
  auto b = screen("B");
  a->logsHeader = b->logsHeader = true;
  // Appearance logging is off so that the log holds header notices alone; ElementsAre would fail
  // on any extra entry.
  a->logsAppearance = b->logsAppearance = false;
  navigation->pushViewController(b, true);
  EXPECT_THAT(
      log, ::testing::ElementsAre("A headerWillDisappear animated", "B headerWillAppear animated"));
  run(0.41);
  EXPECT_THAT(
      log, ::testing::ElementsAre("A headerWillDisappear animated", "B headerWillAppear animated",
                                  "B headerDidAppear animated", "A headerDidDisappear animated"));
}

TEST_F(VELUINavigationStateTest, AScreenWithoutViewOrHeaderChangesOnlyTheHeader) {
  // It keeps the view of the screen below and takes its header away.
  auto headerless = screen("H");
  headerless->ownsView = false;
  headerless->headerType = VELUINavigationHeaderViewType::None;
  a->logsHeader = true;
  a->logsAppearance = false;
  // Fetched before the push, because the new top screen has no header of its own to ask for.
  const auto header = state->headerView();
  navigation->pushViewController(headerless, true);
  // Stops midway, where the old header must still be in place. The next 0.21 brings the total to
  // 0.41, past the end, and only then is the header gone and its 80 points given to the view.
  run(0.2);
  EXPECT_EQ(a->view()->superview(), navigation->view());
  EXPECT_EQ(header->superview(), navigation->view());
  run(0.21);
  EXPECT_EQ(header->superview(), nullptr);
  EXPECT_EQ(a->view()->frame(), Rect(0, 0, 320, 568));
  // The viewport notices go to the screen below, which keeps the main view.
  EXPECT_THAT(
      log, ::testing::ElementsAre("A headerWillDisappear animated",
                                  "A viewportWillChange to {{0, 0}, {320, 488}}",
                                  "A viewportDidChange to {{0, 0}, {320, 568}}",
                                  "A headerDidDisappear animated", "H controllerDidPush animated"));
}

}  // namespace
