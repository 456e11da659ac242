/*
 * Exercises a navigation header from two sides. The first tests change a screen or its navigation
 * item inside a shown navigation controller and read the result back from the controller's current
 * header, so they cover the whole path from property to label, button and frame. The later ones
 * mostly build header views on their own and call setters, layout and the transition steps
 * directly. Property changes are expected to arrive at once, while rotations and the animated pop
 * need run() to move time on before frames and parents are read.
 */
#include "ui-toolkit/navigation/VELUINavigationHeaderView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderButton.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderCustomView.h"
#include "ui-toolkit/navigation/tests/NavigationTestSupport.h"

namespace {

using platform::ControlStateDisabled;
using platform::ControlStateHighlighted;
using platform::ControlStateNormal;

class VELUINavigationHeaderViewTest : public ::testing::Test, public navtest::NavigationFixture {
 protected:
  VELUINavigationHeaderViewTest() { show(navigation); }

  // Asks the controller afresh on each call, because the current header changes with the top
  // screen. A test that needs an earlier header must keep the pointer itself.
  std::shared_ptr<VELUINavigationHeaderView> header() const {
    return std::dynamic_pointer_cast<VELUINavigationHeaderView>(navigation->headerView());
  }
  const platform::NavigationItem& item() const { return *a->navigationItem.get(); }
  // Both the index and the cast are checked: a missing button or a custom view holder throws and
  // fails the test. The reference does not keep the button alive, so fetch it again after the row
  // changes.
  VELUINavigationHeaderButton& rightButton(std::size_t index) const {
    return dynamic_cast<VELUINavigationHeaderButton&>(*header()->rightBarButtons().at(index));
  }

  // Must stay declared before navigation, whose initializer uses it as the root screen. Members
  // are built in declaration order, and the constructor body then shows the finished controller.
  std::shared_ptr<navtest::RecordingScreen> a = screen("A");
  std::shared_ptr<VELUINavigationController> navigation = VELUINavigationController::create(a);
};

TEST_F(VELUINavigationHeaderViewTest, DefaultHeaderSitsAboveTheScreenWithRoomForTheStatusBar) {
  ASSERT_TRUE(header());
  // The 80 points are the 60 of the plain header plus 20 for the status bar. With the 488 of the
  // screen below they fill the 568 point height.
  EXPECT_EQ(header()->frame(), platform::Rect(0, 0, 320, 80));
  EXPECT_EQ(a->view()->frame(), platform::Rect(0, 80, 320, 488));
  EXPECT_EQ(header()->titleLabel()->text(), "A");
}

TEST_F(VELUINavigationHeaderViewTest, FollowsTheScreensTitleAndTitleView) {
  a->title.set("Renamed");
  EXPECT_EQ(header()->titleLabel()->text(), "Renamed");

  // Taken away, the screen's title leaves none shown rather than the last one.
  a->title.set(std::nullopt);
  EXPECT_EQ(header()->titleLabel()->text(), "");

  // An empty screen title gives way to the item's title.
  a->title.set(std::string());
  a->navigationItem.get()->title.set("From item");
  EXPECT_EQ(header()->titleLabel()->text(), "From item");

  const auto titleView = platform::View::make(platform::Rect(0, 0, 100, 30));
  // A title view hides the label instead of removing it, so setting null only has to take the view
  // out and show the label again.
  a->navigationItem.get()->titleView.set(titleView);
  EXPECT_EQ(header()->titleView(), titleView);
  EXPECT_EQ(titleView->superview(), header()->containerView());
  EXPECT_TRUE(header()->titleLabel()->isHidden());
  a->navigationItem.get()->titleView.set(nullptr);
  EXPECT_EQ(titleView->superview(), nullptr);
  EXPECT_FALSE(header()->titleLabel()->isHidden());
}

TEST_F(VELUINavigationHeaderViewTest, FollowsTheBarButtonItemsAndTheirProperties) {
  auto edit =
      std::make_shared<platform::BarButtonItem>("Edit", platform::BarButtonItemStyle::Bordered);
  edit->setAccessibilityLabel("Edit rooms");
  edit->setAccessibilityHint("Reorders the rooms");
  edit->setAccessibilityIdentifier("edit-rooms");
  // The accessibility values are set before the item is handed over, so these checks cover what a
  // new button reads from its item; the changes further down cover what it follows afterwards.
  a->navigationItem.get()->rightBarButtonItems.set({edit});
  ASSERT_EQ(header()->rightBarButtons().size(), 1u);
  EXPECT_EQ(rightButton(0).titleForState(ControlStateNormal), "Edit");
  EXPECT_EQ(rightButton(0).accessibilityLabel(), "Edit rooms");
  EXPECT_EQ(rightButton(0).accessibilityHint(), "Reorders the rooms");
  EXPECT_EQ(rightButton(0).accessibilityIdentifier(), "edit-rooms");
  EXPECT_EQ(rightButton(0).alpha(), 1);  // unanimated

  edit->title.set("Done");
  // Titles are held per control state, so the change is checked in each of the three. Updating the
  // normal state alone could leave "Edit" showing on a pressed or disabled button.
  for (auto state : {ControlStateNormal, ControlStateHighlighted, ControlStateDisabled}) {
    EXPECT_EQ(rightButton(0).titleForState(state), "Done") << state;
  }
  edit->enabled.set(false);
  EXPECT_FALSE(rightButton(0).isEnabled());

  const auto custom = platform::View::make(platform::Rect(0, 0, 30, 30));
  auto holderItem = std::make_shared<platform::BarButtonItem>(custom);
  a->navigationItem.get()->rightBarButtonItems.set({edit, holderItem});
  // Buttons stand in the order of the item list, so the custom view's holder is at index 1. The
  // same holder is read again after the swap, which shows that a new custom view goes into the
  // existing holder.
  auto& holder = dynamic_cast<VELUINavigationHeaderCustomView&>(*header()->rightBarButtons().at(1));
  EXPECT_EQ(holder.customView(), custom);
  const auto replacement = platform::View::make(platform::Rect(0, 0, 40, 30));
  holderItem->customView.set(replacement);
  EXPECT_EQ(holder.customView(), replacement);

  // An item dropped from the lists no longer reaches the header.
  a->navigationItem.get()->rightBarButtonItems.set({holderItem});
  // A copy of the row, compared by pointer below, so even a rebuilt button with equal content
  // would be noticed.
  const auto shown = header()->rightBarButtons();
  edit->title.set("Gone");
  EXPECT_EQ(header()->rightBarButtons(), shown);
  EXPECT_EQ(header()->containerView()->subviews().size(), 2u);  // label and the custom holder
}

TEST_F(VELUINavigationHeaderViewTest, AReplacedNavigationItemIsFollowed) {
  // Filled before it is assigned, so the first checks cover values the item already had, and the
  // later title change shows that the header also follows the new item. The local name hides the
  // fixture's item().
  auto item = std::make_shared<platform::NavigationItem>("Other");
  item->leftBarButtonItems.set(
      {std::make_shared<platform::BarButtonItem>("Close", platform::BarButtonItemStyle::Plain)});
  // Cleared first because the screen's own title "A" would otherwise win over the title of the
  // item.
  a->title.set(std::nullopt);
  a->navigationItem.set(item);
  EXPECT_EQ(header()->leftBarButtons().size(), 1u);
  EXPECT_EQ(header()->titleLabel()->text(), "Other");
  item->title.set("Changed");
  EXPECT_EQ(header()->titleLabel()->text(), "Changed");
}

TEST_F(VELUINavigationHeaderViewTest, PushedScreensGetABackButtonThatPops) {
  EXPECT_TRUE(item().leftBarButtonItems.get().empty());
  auto b = screen("B");
  navigation->pushViewController(b, false);
  // The back button is an item in the pushed screen's own navigation item, and the header builds
  // its button from that list like any other.
  const auto& left = b->navigationItem.get()->leftBarButtonItems.get();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->tag.get(), VELUINavigationController::kBackButtonTag);
  auto back = std::dynamic_pointer_cast<platform::Button>(header()->leftBarButtons().at(0));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->accessibilityIdentifier(), "VELUINavigationBackButtonAutomationIdentifier");
  EXPECT_EQ(back->accessibilityLabel(), "Back");
  EXPECT_EQ(back->tag(), 1000);

  // The stack is shorter as soon as the tap is handled, but B keeps its parent until the animated
  // pop has ended. That is why the stack is checked before time runs and the parent after it.
  back->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_THAT(navigation->viewControllers(), ::testing::ElementsAre(a));
  run(0.41);
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_EQ(header()->titleLabel()->text(), "A");
}

TEST_F(VELUINavigationHeaderViewTest, ItemsOfAPoppedScreenNoLongerReachItsHeader) {
  auto b = screen("B");
  navigation->pushViewController(b, false);
  // Held before the pop, since header() returns A's header afterwards. B is also still alive here,
  // so its title change really happens and must find nobody listening.
  const auto bHeader = header();
  navigation->popViewController(false);
  b->title.set("After pop");
  EXPECT_EQ(bHeader->titleLabel()->text(), "B");
}

TEST_F(VELUINavigationHeaderViewTest, RotationFollowsIntoTheHeaderAndTheScreen) {
  platform::Application::shared()->rotate(platform::InterfaceOrientation::LandscapeLeft);
  run(1);
  EXPECT_EQ(header()->interfaceOrientation(), platform::InterfaceOrientation::LandscapeLeft);
  // The landscape header is 38 points high plus 20 for the status bar, which gives 58. The screen
  // takes the remaining 262 of the 320 point height.
  EXPECT_EQ(header()->frame(), platform::Rect(0, 0, 568, 58));
  EXPECT_EQ(a->view()->frame(), platform::Rect(0, 58, 568, 262));
}

// A screen turned while a presented screen covers it comes back as though turned in view: its
// header and its view where a turn in view puts them.
TEST_F(VELUINavigationHeaderViewTest, TurnsBehindAPresentedScreenLeaveTheScreenAsTurnsInView) {
  using platform::InterfaceOrientation;
  // The frames are copied into the pair, header first and screen second, so a saved result is not
  // altered by later turns.
  const auto frames = [&] { return std::pair(header()->frame(), a->view()->frame()); };
  const auto turn = [&](InterfaceOrientation orientation) {
    platform::Application::shared()->rotate(orientation);
    run(1);
  };
  // Each step is given a full second to settle, so the turns happen with the cover fully in place
  // and the frames are read only once it has gone.
  const auto turnedCovered = [&](std::vector<InterfaceOrientation> turns) {
    const auto cover = std::make_shared<platform::ViewController>();
    navigation->presentViewController(cover, true);
    run(1);
    for (const auto orientation : turns) turn(orientation);
    cover->dismissViewController(true);
    run(1);
    return frames();
  };
  const auto portrait = frames();
  EXPECT_EQ(turnedCovered({InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}),
            portrait);
  const auto landscape = turnedCovered({InterfaceOrientation::LandscapeLeft});
  // The covered turn left the device in landscape, so this goes back to portrait and then turns
  // again in view to get frames to compare with.
  turn(InterfaceOrientation::Portrait);
  EXPECT_EQ(frames(), portrait);
  turn(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(frames(), landscape);
  EXPECT_EQ(landscape.second, platform::Rect(0, 58, 568, 262));
}

// The screen is laid out once, at the size the turn gives it: a page scrolled to its end stays
// at its end, where a size it only passed through would have pulled it short.
TEST_F(VELUINavigationHeaderViewTest, AScrolledScreenKeepsItsPlaceThroughATurnAndBack) {
  using platform::InterfaceOrientation;
  const auto page = platform::View::make<platform::ScrollView>(a->view()->bounds());
  page->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  page->setContentSize({320, 2000});
  a->view()->addSubview(page);
  // The end is 2000 - 488 = 1512. In landscape the page is 262 high and could scroll to 1738, so
  // 1512 stays valid; a passing height of 568 would cap it at 1432 and lose the place.
  const platform::Point end{0, 2000 - a->view()->bounds().height()};
  page->setContentOffset(end);
  // Both rounds use the same page without resetting its offset, so the covered round also relies
  // on the first having kept the place.
  for (const bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "covered" : "in view");
    const auto cover = std::make_shared<platform::ViewController>();
    if (covered) navigation->presentViewController(cover, false);
    run(1);
    for (const auto orientation :
         {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
      platform::Application::shared()->rotate(orientation);
      run(1);
    }
    if (covered) cover->dismissViewController(false);
    run(1);
    EXPECT_EQ(page->contentOffset(), end);
  }
}

TEST_F(VELUINavigationHeaderViewTest, GeometryOfTheAnchoredAndFloatingLooks) {
  auto view = platform::View::make<VELUINavigationHeaderView>(platform::Rect(0, 0, 320, 100));
  EXPECT_EQ(view->sizeThatFits({320, 0}), platform::Size(320, 60));
  view->setStatusBarOffset(20);
  EXPECT_EQ(view->sizeThatFits({320, 0}), platform::Size(320, 80));
  view->setInterfaceOrientation(platform::InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(view->anchoredHeaderHeight(), 38);
  view->setInterfaceOrientation(platform::InterfaceOrientation::Portrait);
  view->setShowsHorizontalMargins(true, false);
  // The floating container is inset by 10 on each side, 320 - 20 = 300, and starts 10 below the 20
  // point status bar. Its 40 points end at 30 + 40 = 70, the height the header asks for.
  EXPECT_EQ(view->sizeThatFits({320, 0}), platform::Size(320, 70));
  EXPECT_EQ(view->frameForContainer(), platform::Rect(10, 30, 300, 40));
}

TEST_F(VELUINavigationHeaderViewTest, TitleStartsAfterTheLeftRow) {
  auto view = platform::View::make<VELUINavigationHeaderView>(platform::Rect(0, 0, 320, 60));
  view->setTitleTextAlignment(platform::TextAlignment::Left);
  view->viewControllerDidUpdateTitle("Title", std::nullopt);
  view->layoutIfNeeded();
  // With no left buttons the title starts at a fixed 18 points; with a left row it starts 10
  // points after the row's edge.
  EXPECT_EQ(view->titleLabel()->frame().minX(), 18);

  view->setLeftBarButtonItems(
      {std::make_shared<platform::BarButtonItem>("L", platform::BarButtonItemStyle::Plain)}, false);
  view->layoutIfNeeded();
  EXPECT_EQ(view->titleLabel()->frame().minX(), view->leftContentEdge() + 10);

  // A title too wide shrinks and is clipped to the space between the rows.
  view->viewControllerDidUpdateTitle(std::string(80, 'W'), std::nullopt);
  view->layoutIfNeeded();
  EXPECT_EQ(view->titleLabel()->font().pointSize(), 16);
  EXPECT_LE(view->titleLabel()->frame().maxX(), view->rightContentEdge());
}

TEST_F(VELUINavigationHeaderViewTest, HeadersWithEqualTitlesAnimateOnlyTheirButtons) {
  const platform::Rect frame(0, 0, 320, 60);
  auto outgoing = platform::View::make<VELUINavigationHeaderView>(frame);
  auto incoming = platform::View::make<VELUINavigationHeaderView>(frame);
  outgoing->viewControllerDidUpdateTitle("Same", std::nullopt);
  incoming->viewControllerDidUpdateTitle("Same", std::nullopt);
  incoming->setRightBarButtonItems(
      {std::make_shared<platform::BarButtonItem>("R", platform::BarButtonItemStyle::Plain)}, false);
  // The three steps must run in this order: the first sets the starting look, the second the end
  // values and the last restores the outgoing header. With equal titles one label is hidden and
  // the other stays opaque, so the title seems to stand still while the buttons fade in.
  outgoing->willTransitionToHeaderView(incoming, true, 0.4);
  EXPECT_FALSE(outgoing->performingTitleTransition());
  EXPECT_TRUE(outgoing->titleLabel()->isHidden());
  EXPECT_EQ(incoming->titleLabel()->alpha(), 1);
  EXPECT_EQ(incoming->rightBarButtons().at(0)->alpha(), 0);
  outgoing->animateTransitionToHeaderView(incoming, true);
  EXPECT_EQ(incoming->rightBarButtons().at(0)->alpha(), 1);
  outgoing->didTransitionToHeaderView(incoming, true);
  EXPECT_FALSE(outgoing->titleLabel()->isHidden());
}

TEST_F(VELUINavigationHeaderViewTest, DifferentTitlesSlideByFortyPoints) {
  const platform::Rect frame(0, 0, 320, 60);
  auto outgoing = platform::View::make<VELUINavigationHeaderView>(frame);
  auto incoming = platform::View::make<VELUINavigationHeaderView>(frame);
  outgoing->viewControllerDidUpdateTitle("First", std::nullopt);
  incoming->viewControllerDidUpdateTitle("Second", std::nullopt);
  // Layout has to run first, so that the saved frame is the label's resting place and not one from
  // before the title was measured.
  incoming->layoutIfNeeded();
  const auto place = incoming->titleLabel()->frame();
  outgoing->willTransitionToHeaderView(incoming, true, 0.4);
  EXPECT_TRUE(outgoing->performingTitleTransition());
  EXPECT_EQ(incoming->titleLabel()->alpha(), 0);
  EXPECT_EQ(incoming->titleLabel()->frame(), place.offsetBy(40, 0));
  outgoing->animateTransitionToHeaderView(incoming, true);
  EXPECT_EQ(incoming->titleLabel()->frame(), place);
  EXPECT_EQ(outgoing->titleLabel()->alpha(), 0);
  // Taken while the outgoing label is still displaced. A label resting at x 140 would be at 100
  // here, and the last step moves it 40 points back, ready for the header to be shown again.
  const auto outgoingPlace = outgoing->titleLabel()->frame();
  outgoing->didTransitionToHeaderView(incoming, true);
  EXPECT_EQ(outgoing->titleLabel()->alpha(), 1);
  EXPECT_EQ(outgoing->titleLabel()->frame(), outgoingPlace.offsetBy(40, 0));
}

TEST_F(VELUINavigationHeaderViewTest, AListWithANullItemEmptiesTheRow) {
  auto view = platform::View::make<VELUINavigationHeaderView>(platform::Rect(0, 0, 320, 60));
  // The valid item is dropped along with the null one, so the row is never half filled.
  view->setRightBarButtonItems(
      {std::make_shared<platform::BarButtonItem>("R", platform::BarButtonItemStyle::Plain),
       nullptr},
      false);
  EXPECT_TRUE(view->rightBarButtons().empty());
}

}  // namespace
