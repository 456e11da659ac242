/*
 * Drives a real navigation controller through pushes, pops and whole-stack changes, and checks
 * what ends up in the container, who is told in which order, and which screen takes input. A is
 * the root from the start; B and C are pushed as needed. The tests move time forward with run: the
 * default animation is still going at 0.2 and over by 0.41, so they can look at its middle and its
 * end. The stack itself changes at once, while an animated pop's view, parent link and closing
 * notices follow at the end.
 */
#include "ui-toolkit/navigation/VELUINavigationController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "ui-toolkit/navigation/VELUINavigationDefaultStateTransition.h"
#include "ui-toolkit/navigation/tests/NavigationTestSupport.h"

namespace {

using navtest::Log;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class VELUINavigationControllerTest : public ::testing::Test, public navtest::NavigationFixture {
 protected:
  VELUINavigationControllerTest() { navigation->setDelegate(delegate); }

  // The screens whose views are in the container, bottom first.
  std::vector<std::string> shownScreens() const {
    std::vector<std::string> names;
    // The outer loop follows the container's subviews, so the result is in stacking order, not in
    // the order A, B, C. isViewLoaded is tested first so that a screen not yet shown is not asked
    // for its view.
    for (const auto& view : navigation->view()->subviews()) {
      for (const auto& screen : {a, b, c}) {
        if (screen->isViewLoaded() && screen->view() == view) names.push_back(*screen->title.get());
      }
    }
    return names;
  }
  // The screens on the stack, and one popped that still slides away, that take input.
  std::vector<std::string> takingInput() const {
    std::vector<std::string> names;
    // Here the order is fixed as A, B, C. The parent check leaves out screens that are not in the
    // controller; a popped one keeps its parent until its animation ends.
    for (const auto& screen : {a, b, c})
      if (screen->parentViewController() == navigation && screen->takesInput())
        names.push_back(*screen->title.get());
    return names;
  }
  // Whether the top state belongs to the screen and shows its header in the container.
  bool headerShown(const std::shared_ptr<navtest::RecordingScreen>& screen) const {
    const auto state = navigation->topState();
    if (!state || state->initiatingController() != screen) return false;
    const auto header = state->headerView();
    return header && header->superview() == navigation->view();
  }

  std::shared_ptr<navtest::RecordingScreen> a = screen("A");
  std::shared_ptr<navtest::RecordingScreen> b = screen("B");
  std::shared_ptr<navtest::RecordingScreen> c = screen("C");
  std::shared_ptr<navtest::RecordingDelegate> delegate =
      std::make_shared<navtest::RecordingDelegate>(log);
  // Declared after a, which it takes as root, because members are built in declaration order.
  std::shared_ptr<VELUINavigationController> navigation = VELUINavigationController::create(a);
};

TEST_F(VELUINavigationControllerTest, ScreensPushedBeforeTheViewLoadsAppearAtOnceWithOneShow) {
  navigation->pushViewController(b, false);
  log.clear();
  // Sets the root without show, which would clear the log that this test compares.
  window->setRootViewController(navigation);

  // A is covered before it ever shows, so its view is not in the container and it logs no
  // appearance, yet it still gets its push notices.
  EXPECT_THAT(shownScreens(), ElementsAre("B"));
  EXPECT_TRUE(headerShown(b));
  // The folded push tells of the root's push unanimated; the screen appears with the window.
  EXPECT_THAT(log, ElementsAre("delegate willShow B", "A controllerDidPush", "delegate didPush A",
                               "delegate didShow B", "B controllerDidPush", "delegate didPush B",
                               "B willAppear", "B didAppear"));
  EXPECT_EQ(a->parentViewController(), navigation);
  EXPECT_EQ(b->parentViewController(), navigation);
}

TEST_F(VELUINavigationControllerTest, AnimatedPushesChainOneBehindTheOther) {
  show(navigation);
  navigation->pushViewController(b, true);
  navigation->pushViewController(c, true);
  // The stack holds C at once, but the container still shows only the first change, from A to B.
  EXPECT_THAT(navigation->viewControllers(), ElementsAre(a, b, c));
  EXPECT_THAT(shownScreens(), ElementsAre("A", "B"));

  run(0.41);
  // One run ends the first push and starts the second, hence B and C together. C's willPush and
  // willShow come before A's didDisappear, so they do not wait for the first animation to end.
  EXPECT_THAT(shownScreens(), ElementsAre("B", "C"));
  EXPECT_THAT(log, ElementsAre("delegate willPush B animated", "delegate willShow B animated",
                               "A willDisappear animated", "B willAppear animated",
                               "delegate willPush C animated", "delegate willShow C animated",
                               "A didDisappear animated", "B didAppear animated",
                               "delegate didShow B animated", "B controllerDidPush animated",
                               "delegate didPush B animated", "B willDisappear animated",
                               "C willAppear animated"));
  log.clear();
  run(0.41);
  EXPECT_THAT(shownScreens(), ElementsAre("C"));
  EXPECT_THAT(log, ElementsAre("B didDisappear animated", "C didAppear animated",
                               "delegate didShow C animated", "C controllerDidPush animated",
                               "delegate didPush C animated"));
  EXPECT_TRUE(headerShown(c));
}

TEST_F(VELUINavigationControllerTest, AnimatedPopRemovesTheScreenAfterTheAnimation) {
  navigation->pushViewController(b, false);
  show(navigation);
  // The popped screen is returned and off the stack at once; its view and parent link are still
  // there at 0.2 and gone after 0.21 more.
  EXPECT_EQ(navigation->popViewController(true), b);
  EXPECT_THAT(navigation->viewControllers(), ElementsAre(a));
  run(0.2);
  EXPECT_THAT(shownScreens(), ElementsAre("A", "B"));
  EXPECT_EQ(b->parentViewController(), navigation);

  run(0.21);
  EXPECT_THAT(shownScreens(), ElementsAre("A"));
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_TRUE(headerShown(a));
  EXPECT_THAT(log, ElementsAre("delegate willPop B animated", "delegate willShow A animated",
                               "B willDisappear animated", "A willAppear animated",
                               "B didDisappear animated", "A didAppear animated",
                               "delegate didShow A animated", "B controllerDidPop animated",
                               "delegate didPop B animated"));
}

TEST_F(VELUINavigationControllerTest, AScreensOwnDurationAppliesWhereItIsOnTop) {
  show(navigation);
  b->duration = 1.0;
  navigation->pushViewController(b, true);
  // B is on top when it is pushed and when it is popped, so its 1.0 applies both ways: 0.5 and 0.9
  // are still under way, 1.01 is past the end.
  run(0.5);
  EXPECT_THAT(shownScreens(), ElementsAre("A", "B"));
  run(0.51);
  EXPECT_THAT(shownScreens(), ElementsAre("B"));

  navigation->popViewController(true);
  run(0.9);
  EXPECT_THAT(shownScreens(), ElementsAre("A", "B"));
  run(0.11);
  EXPECT_THAT(shownScreens(), ElementsAre("A"));
}

TEST_F(VELUINavigationControllerTest, SetViewControllersFoldsIntoOneTransition) {
  show(navigation);
  navigation->setViewControllers({a, b, c}, true);
  EXPECT_THAT(navigation->viewControllers(), ElementsAre(a, b, c));
  run(0.41);
  EXPECT_THAT(shownScreens(), ElementsAre("C"));
  // The first count wants the line for C and the second allows no other willShow, so B is passed
  // over without being shown.
  EXPECT_EQ(std::ranges::count(log, "delegate willShow C animated"), 1);
  EXPECT_EQ(
      std::ranges::count_if(log, [](const auto& l) { return l.starts_with("delegate willShow"); }),
      1);
  EXPECT_EQ(a->parentViewController(), navigation);
  for (const auto& screen : {a, b, c}) EXPECT_EQ(screen->parentViewController(), navigation);

  // The new last screen is already on the stack below the top: a pop.
  log.clear();
  navigation->setViewControllers({a}, true);
  run(0.41);
  EXPECT_THAT(shownScreens(), ElementsAre("A"));
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_EQ(c->parentViewController(), nullptr);
  EXPECT_EQ(a->parentViewController(), navigation);
  // Although this change is a pop, the closing notice is a push of A, the last screen of the new
  // list.
  EXPECT_EQ(log.back(), "delegate didPush A animated");
}

TEST_F(VELUINavigationControllerTest, NestedCompositesFoldOnlyAtTheOutermostCommit) {
  show(navigation);
  navigation->beginCompositeTransition();
  // A composite inside the one begun above. Its end must not start anything, so A is still alone
  // in the container until the outer commit.
  navigation->transitionWithDirection(VELUINavigationTransitionDirection::Push,
                                      [&] { navigation->pushViewController(b, true); });
  EXPECT_THAT(shownScreens(), ElementsAre("A"));
  navigation->pushViewController(c, false);
  navigation->commitCompositeTransition(VELUINavigationTransitionDirection::Automatic);
  run(0.41);
  EXPECT_THAT(shownScreens(), ElementsAre("C"));
  // The folded change is animated though C was pushed without animation. B's notice has no
  // animated suffix though its push asked for one, as B does not come into view.
  EXPECT_THAT(log, ::testing::Contains("delegate willShow C animated"));
  EXPECT_THAT(log, ::testing::Contains("delegate didPush B"));
  EXPECT_EQ(log.back(), "delegate didPush C animated");
}

TEST_F(VELUINavigationControllerTest, PopsToIndexAndRoot) {
  navigation->pushViewController(b, false);
  navigation->pushViewController(c, false);
  show(navigation);
  EXPECT_EQ(navigation->popToViewController(screen("X"), false), std::nullopt);
  const auto popped = navigation->popToRootViewController(false);
  ASSERT_TRUE(popped);
  EXPECT_THAT(*popped, ElementsAre(c, b));
  EXPECT_THAT(shownScreens(), ElementsAre("A"));
  EXPECT_EQ(log.back(), "didPopToRoot");

  log.clear();
  // Already at the root: the answer is empty rather than an empty list, and nobody is told.
  EXPECT_EQ(navigation->popToRootViewController(true), std::nullopt);
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(VELUINavigationControllerTest, PoppingTheRootEmptiesTheContainer) {
  show(navigation);
  EXPECT_EQ(navigation->popViewController(true), a);
  run(0.41);
  EXPECT_THAT(shownScreens(), IsEmpty());
  // With the stack empty there is no top state, a further pop returns null, and a later push still
  // works.
  EXPECT_EQ(navigation->topState(), nullptr);
  EXPECT_EQ(navigation->popViewController(true), nullptr);

  navigation->pushViewController(b, true);
  run(0.41);
  EXPECT_THAT(shownScreens(), ElementsAre("B"));
}

TEST_F(VELUINavigationControllerTest, PopsWhileTheViewIsNotLoadedCompleteAtOnce) {
  navigation->pushViewController(b, false);
  log.clear();
  EXPECT_EQ(navigation->popViewController(true), b);
  EXPECT_EQ(b->parentViewController(), nullptr);
  // Without a loaded view nothing is animated: willPop repeats the requested flag, the closing
  // notices do not, and no time has to pass.
  EXPECT_THAT(
      log, ElementsAre("delegate willPop B animated", "B controllerDidPop", "delegate didPop B"));
}

TEST_F(VELUINavigationControllerTest, WillPopBlockRunsWithThePoppedScreen) {
  show(navigation);
  std::shared_ptr<platform::ViewController> seen;
  navigation->pushViewController(b, false, [&](const auto& controller) { seen = controller; });
  navigation->popViewController(false);
  EXPECT_EQ(seen, b);
}

TEST_F(VELUINavigationControllerTest, ViewlessScreenKeepsTheViewBelow) {
  show(navigation);
  b->ownsView = false;
  navigation->pushViewController(b, false);
  EXPECT_THAT(shownScreens(), ElementsAre("A"));
  // The top state carries A's wrapper, as B has no view to show, though B was pushed last.
  EXPECT_EQ(navigation->topState()->viewControllerWrapper()->viewController(), a);
}

TEST_F(VELUINavigationControllerTest, ACrossFadeLeavesTheFadedViewAsItWasRasterized) {
  show(navigation);
  b->viewTransition = VELUINavigationTransitionType::CrossFade;
  navigation->pushViewController(b, true);
  run(0.2);
  // Partway through the fade the view's layer is rasterized; at the end that setting must be off
  // and the alpha 1, or the screen would stay altered after its transition.
  EXPECT_TRUE(b->view()->layer().shouldRasterize());
  run(0.21);
  EXPECT_FALSE(b->view()->layer().shouldRasterize());
  EXPECT_EQ(b->view()->alpha(), 1);
  EXPECT_THAT(shownScreens(), ElementsAre("B"));
}

TEST_F(VELUINavigationControllerTest, AScreenMayNameItsOwnTransition) {
  show(navigation);
  int made = 0;
  // Counts its calls and hands its arguments to the default transition, so the screens still
  // change as in an ordinary push.
  b->transitionFactory = [&made](auto current, auto next, bool isPush, const auto& controller,
                                 const auto& transitionDelegate) {
    ++made;
    return VELUINavigationDefaultStateTransition::create(std::move(current), std::move(next),
                                                         isPush, controller, transitionDelegate);
  };
  navigation->pushViewController(b, true);
  EXPECT_EQ(made, 1);
  run(0.41);
  // The pop back to A is made by A's state, which names none.
  navigation->popViewController(false);
  EXPECT_EQ(made, 1);
  EXPECT_THAT(shownScreens(), ElementsAre("A"));
}

// Return pressed again while the screen it pushed slides in pushes nothing more: a screen with a
// screen pushed over it takes no keys.
TEST_F(VELUINavigationControllerTest, ReturnAgainDuringThePushItAskedForPushesNothing) {
  show(navigation);
  const auto field = platform::View::make<platform::TextField>(platform::Rect{20, 100, 200, 30});
  a->view()->addSubview(field);
  int pushes = 0;
  // The handler pushes a new screen each time Return ends editing, so pushes counts how often the
  // key got through to A's field.
  field->addHandler(
      [&](platform::Control&) {
        ++pushes;
        navigation->pushViewController(screen("pushed"), true);
      },
      platform::ControlEventEditingDidEndOnExit);
  ASSERT_TRUE(field->becomeFirstResponder());
  const auto pressReturn = [] {
    if (const auto input = platform::keyTextInput(*platform::Screen::main()))
      input->insertText("\n");
  };
  // Both gaps fall inside the push animation, one early and one later, so the second Return comes
  // while the new screen still slides in.
  for (const double gap : {0.05, 0.25}) {
    SCOPED_TRACE(gap);
    pushes = 0;
    pressReturn();
    run(gap);
    pressReturn();
    EXPECT_EQ(pushes, 1);
    run(1);
    navigation->popToRootViewController(false);
    // The next round needs the field to take keys again, whether it got them back with the pop or
    // has to ask.
    ASSERT_TRUE(field->isFirstResponder() || field->becomeFirstResponder());
  }
}

// The screen on top takes input once the change of screens ends; one pushed over, at once, also
// while its push waits behind another.
TEST_F(VELUINavigationControllerTest, OnlyTheScreenOnTopTakesInputOnceTheChangeOfScreensEnds) {
  show(navigation);
  EXPECT_THAT(takingInput(), ElementsAre("A"));
  navigation->pushViewController(b, true);
  navigation->pushViewController(c, true);
  // A is already covered, B still slides in and C waits, so none takes input. The controller
  // itself refuses it too.
  EXPECT_THAT(takingInput(), IsEmpty());
  EXPECT_FALSE(navigation->takesInput());
  run(0.41);
  // The first push is over, but the second starts at its end, so B is already being covered.
  EXPECT_THAT(takingInput(), IsEmpty());
  run(0.41);
  EXPECT_THAT(takingInput(), ElementsAre("C"));
  EXPECT_TRUE(navigation->takesInput());

  navigation->popViewController(true);
  EXPECT_THAT(takingInput(), IsEmpty());
  run(0.41);
  EXPECT_THAT(takingInput(), ElementsAre("B"));
}

// A screen pushed without a view of its own leaves the view below on show, and that screen takes
// input as before: a tap on its button presses it. The view-less one counts as in front too,
// until a screen with a view is pushed over both.
TEST_F(VELUINavigationControllerTest, AViewlessScreenLeavesTheScreenWhoseViewShowsTakingInput) {
  show(navigation);
  const auto button = platform::Button::make(platform::ButtonType::Custom, {20, 200, 120, 44});
  a->view()->addSubview(button);
  int presses = 0;
  button->addHandler([&](platform::Control&) { ++presses; }, platform::ControlEventTouchUpInside);
  const auto tap = [&] {
    // Half of the button's 120 by 44, turned into the coordinates that the window's touches use.
    const platform::Point middle = button->convertPointToView({60, 22}, nullptr);
    window->sendTouch(1, platform::TouchPhase::Began, middle);
    window->sendTouch(1, platform::TouchPhase::Ended, middle);
    run(1);
  };
  b->ownsView = false;
  navigation->pushViewController(b, true);
  run(1);
  ASSERT_THAT(shownScreens(), ElementsAre("A"));
  // B counts as in front although it has no view; A takes the tap since its view is the one shown.
  EXPECT_THAT(takingInput(), ElementsAre("A", "B"));
  tap();
  EXPECT_EQ(presses, 1);

  navigation->pushViewController(c, true);
  run(1);
  EXPECT_THAT(takingInput(), ElementsAre("C"));
  navigation->popViewController(true);
  run(1);
  EXPECT_THAT(takingInput(), ElementsAre("A", "B"));
  tap();
  EXPECT_EQ(presses, 2);
}

// A screen pushed under another is only covered: it stays in the window hierarchy, and what it
// keeps alongside stays, until it leaves the stack or the stack leaves the window.
TEST_F(VELUINavigationControllerTest, AScreenPushedUnderIsOnlyCoveredUntilItLeaves) {
  show(navigation);
  navigation->pushViewController(b, false);
  navigation->pushViewController(c, true);
  run(1);
  std::vector<std::string> takenAway;
  const auto keptA = a->keepAlongside([&] { takenAway.emplace_back("A"); });
  const auto keptB = b->keepAlongside([&] { takenAway.emplace_back("B"); });
  run(1);
  EXPECT_TRUE(a->isInWindowHierarchy());
  EXPECT_TRUE(b->isInWindowHierarchy());

  // C leaves and comes back, which uncovers and covers B without taking away what A or B keeps.
  navigation->popViewController(true);
  run(1);
  navigation->pushViewController(c, true);
  run(1);
  EXPECT_THAT(takenAway, IsEmpty());
  navigation->popToRootViewController(true);
  run(1);
  EXPECT_THAT(takenAway, ElementsAre("B"));
  EXPECT_FALSE(b->isInWindowHierarchy());

  navigation->pushViewController(b, true);
  run(1);
  window->setRootViewController(nullptr);
  run(1);
  // B was pushed again, but what it kept was already taken away and is not taken a second time;
  // removing the window's root adds A's.
  EXPECT_THAT(takenAway, ElementsAre("B", "A"));
}

TEST_F(VELUINavigationControllerTest, SupportedOrientationsAreTheIntersection) {
  navigation->pushViewController(b, false);
  // Both screens are of the same class and give the same answer, so the intersection equals A's
  // mask, limited to the bits of 30u.
  EXPECT_EQ(navigation->supportedInterfaceOrientations(),
            a->supportedInterfaceOrientations() & 30u);
  EXPECT_TRUE(navigation->shouldAutorotate());
}

TEST(VELNavigationControllerLookupTest, FindsTheNearestAncestorButNeverItself) {
  navtest::NavigationFixture fixture;
  auto screen = fixture.screen("A");
  auto navigation = VELUINavigationController::create(screen);
  // The lookup works without showing the controller. Started from the controller itself it finds
  // none, as there is no other navigation controller above it.
  EXPECT_EQ(vel_navigationController(*screen), navigation);
  EXPECT_EQ(vel_navigationController(*navigation), nullptr);
}

}  // namespace
