/*
 * Runs the side view controller inside a test window against an in-memory app that supplies items
 * and profiles and logs delegate calls. A test sets the state it needs on the app and the
 * controller, calls show() to connect and lay them out, then acts through rows, the carousel or
 * real taps and checks the list, the carousel and the event log. One collection view serves both
 * the items and the profiles list, so many checks concern what survives a change between the two.
 * A separate test at the end checks the flow layout's starting attributes for appearing rows.
 */
#include "ui-toolkit/side-view/VELSideViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/side-view/VELSideViewContentView.h"
#include "ui-toolkit/side-view/VELSideViewFlowLayout.h"
#include "ui-toolkit/side-view/VELSideViewItem.h"
#include "ui-toolkit/side-view/VELSideViewItemCell.h"
#include "ui-toolkit/side-view/VELSideViewItemSectionHeaderView.h"
#include "ui-toolkit/side-view/VELSideViewProfile.h"
#include "ui-toolkit/side-view/VELSideViewProfileCell.h"
#include "ui-toolkit/side-view/VELSideViewSection.h"

namespace {

using platform::IndexPath;

// One section of the items list. A missing title also changes the layout, because untitled
// sections get a much shorter header.
struct SectionContent {
  std::optional<std::string> title;
  std::vector<std::string> items;
};

// The app's side of the side view: items, profiles and the delegate, recording what it hears.
class FakeApp : public VELSideViewItemDataSource,
                public VELSideViewProfileDataSource,
                public VELSideViewControllerDelegate {
 public:
  // Lookups use at(), so a section or row the controller should not ask for throws instead of
  // reading past the vector.
  std::int32_t numberOfItemsInSection(platform::Responder&, std::int32_t section) override {
    return static_cast<std::int32_t>(sections.at(section).items.size());
  }
  // Builds a new item on each call, so nothing set on a returned item carries over to the next
  // request.
  std::shared_ptr<VELSideViewItem> itemAtIndexPath(platform::Responder&,
                                                   const IndexPath& path) override {
    return VELSideViewItem::sideViewItemWithTitle(sections.at(path.section).items.at(path.item()),
                                                  nullptr);
  }
  std::optional<std::int32_t> numberOfItemSections(platform::Responder&) override {
    return static_cast<std::int32_t>(sections.size());
  }
  std::optional<std::shared_ptr<VELSideViewSection>> sectionAtIndex(platform::Responder&,
                                                                    std::int32_t index) override {
    return VELSideViewSection::sideViewSectionWithTitle(sections.at(index).title);
  }
  // With ownsSelection set, rows with an even index count as selected: in the default content {0,
  // 0}, {0, 2} and {1, 0}. Otherwise no answer is given and the controller keeps the selection
  // itself.
  std::optional<bool> isItemSelectedAtIndexPath(platform::Responder&,
                                                const IndexPath& path) override {
    if (!ownsSelection) return std::nullopt;
    return path.item() % 2 == 0;
  }
  // Has to agree with isItemSelectedAtIndexPath, which gives an answer under the same flag.
  bool implementsIsItemSelectedAtIndexPath() const override { return ownsSelection; }

  std::int32_t numberOfProfilesInSideViewContainer(platform::Responder&) override {
    return static_cast<std::int32_t>(profiles.size());
  }
  std::shared_ptr<VELSideViewProfile> sideViewContainerProfileAtIndex(platform::Responder&,
                                                                      std::int32_t index) override {
    return profiles.at(index);
  }

  bool didSelectItemAtIndexPath(VELSideViewController&, const IndexPath& path) override {
    events.push_back("select " + path.description());
    return true;
  }
  bool didTapItemAtIndexPath(VELSideViewController&, const IndexPath& path) override {
    events.push_back("tap " + path.description());
    return true;
  }
  // Returning false declines the switch, before anything is logged, and leaves the controller to
  // change the profile by itself. Returning true takes it over: the completion is stored, and the
  // switch stays open until the test calls it with the outcome.
  bool requestedSwitchToProfile(VELSideViewController&,
                                const std::shared_ptr<VELSideViewProfile>& profile,
                                std::int32_t index, std::function<void(bool)> completion) override {
    if (!handlesSwitching) return false;
    events.push_back("switch to " + profile->sideViewProfileEmail() + " at " +
                     std::to_string(index));
    pendingSwitch = std::move(completion);
    return true;
  }
  bool didFinishSwitchingProfile(VELSideViewController&) override {
    events.push_back("finished");
    return true;
  }
  bool implementsShowManageProfilesView() const override { return true; }
  bool showManageProfilesView(VELSideViewController&) override {
    events.push_back("manage");
    return true;
  }
  bool showSignInView(VELSideViewController&) override {
    events.push_back("sign in");
    return true;
  }
  std::optional<std::string> signInButtonTitle(VELSideViewController&) override {
    return "Sign in to continue";
  }

  std::vector<SectionContent> sections{{"Main", {"Home", "Inbox", "Starred"}},
                                       {std::nullopt, {"Settings"}}};
  std::vector<std::shared_ptr<VELSideViewProfile>> profiles{
      VELSideViewProfile::sideViewProfileWithID("a", "Ann", "ann@example.com", nullptr, nullptr),
      VELSideViewProfile::sideViewProfileWithID("b", "Bob", "bob@example.com", nullptr, nullptr)};
  // To be set before show(), which loads the list and reads the selection.
  bool ownsSelection = false;
  bool handlesSwitching = true;
  // Empty until a switch has been requested and accepted, which lets tests also prove that no
  // request was made.
  std::function<void(bool)> pendingSwitch;
  // Calls in the order received; tests compare the whole list, so an unexpected extra call fails
  // too.
  std::vector<std::string> events;
};

class VELSideViewControllerTest : public ::testing::Test {
 protected:
  // Connects the app before the controller enters the window, so that the first load already finds
  // its sections, profiles and delegate. The window's layout gives the list its size, and the
  // list's own layout then creates the cells and attributes that the tests read.
  void show() {
    side->setItemDataSource(app);
    side->setProfileDataSource(app);
    side->setDelegate(app);
    ui.window->setRootViewController(side);
    ui.window->layoutIfNeeded();
    list().layoutIfNeeded();
  }
  platform::CollectionView& list() const { return *side->contentView()->collectionView(); }
  VELSideViewCarouselView& carousel() const { return *side->contentView()->carouselView(); }
  // The path must exist in the list now shown, items or profiles, because the attributes are used
  // without a null check. The frame is in the list's content coordinates.
  platform::Rect frameOf(const IndexPath& path) const {
    return list().layoutAttributesForItemAtIndexPath(path)->frame();
  }
  std::vector<IndexPath> selection() const { return list().indexPathsForSelectedItems(); }
  // Stands in for a touch on a row: the list's selection is set first, then the controller's
  // handler is called by hand. The programmatic selection does not report itself, as the event log
  // shows a single "select" and "tap" for one call.
  void tapRow(const IndexPath& path) {
    list().selectItemAtIndexPath(path, false, platform::CollectionViewScrollPositionNone);
    side->didSelectItemAtIndexPath(list(), path);
  }
  // Shows the profiles list through the carousel's chevron and lets the change finish.
  void showProfiles() {
    side->carouselViewWillChangeViewMode(carousel(), VELSideViewController::kViewModeProfiles);
    ui.run(1);
    list().layoutIfNeeded();
  }
  void showItems() {
    side->carouselViewWillChangeViewMode(carousel(), VELSideViewController::kViewModeItems);
    ui.run(1);
    list().layoutIfNeeded();
  }

  // Members are built in this order, so the UI environment exists before the controller is created
  // and outlives it on destruction.
  kbtest::UiWindowTestEnvironment ui;
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
  std::shared_ptr<VELSideViewController> side = VELSideViewController::create();
};

// No profile is selected here, which is what brings up the sign-in header in place of the
// carousel. The header takes the top 80 points and the list the remaining 488 of the 568-point
// window.
TEST_F(VELSideViewControllerTest, SignedOutShowsTheSignInHeaderOverTheItemList) {
  show();
  const auto& content = *side->contentView();
  EXPECT_EQ(content.displayOptions(), VELSideViewContentView::kShowSignInHeader);
  EXPECT_FALSE(content.headerButton()->isHidden());
  EXPECT_TRUE(carousel().isHidden());
  const auto& button = *content.signInButton();
  EXPECT_EQ(button.titleForState(platform::ControlStateNormal), "Sign in to continue");
  EXPECT_EQ(content.headerButton()->frame(), platform::Rect(0, 0, 320, 80));
  EXPECT_EQ(button.frame(), platform::Rect(0, 0, 320, 80));
  // The title starts 72 points into the content, past the picture.
  const float picture = button.imageView()->frame().width();
  // A picture without width would reduce the next check to a constant and prove nothing about the
  // offset.
  ASSERT_GT(picture, 0);
  EXPECT_EQ(button.titleLabel()->frame().minX(), 16 + 72 - picture);
  EXPECT_EQ(list().frame(), platform::Rect(0, 80, 320, 568 - 80));
  EXPECT_EQ(list().backgroundColor(), platform::Color::white(1)) << "the side view's own colour";
  platform::UiDriver driver(ui.window->screen());
  // The centre of the 320 by 80 header, sent through the driver as a real touch, so hit testing is
  // covered as well.
  driver.tap({160, 40});
  EXPECT_EQ(app->events, std::vector<std::string>{"sign in"});

  ASSERT_EQ(list().numberOfSections(), 2);
  EXPECT_EQ(list().numberOfItemsInSection(0), 3);
  EXPECT_EQ(list().numberOfItemsInSection(1), 1);
  // A titled section has a 48-pt header, an untitled one 8; rows are 48 high, sections end
  // with an 8-pt inset.
  EXPECT_EQ(frameOf({0, 0}), platform::Rect(0, 48, 320, 48));
  // Section 0 ends at 48 + 3 * 48 + 8 = 200, and the untitled header adds 8, which puts the row at
  // y 208.
  EXPECT_EQ(frameOf({1, 0}), platform::Rect(0, 48 + 3 * 48 + 8 + 8, 320, 48));
  const auto cell =
      std::dynamic_pointer_cast<VELSideViewItemCell>(list().cellForItemAtIndexPath({0, 1}));
  // The cast gives null both for a missing cell and for one of another class, so either stops the
  // test here.
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->titleLabel()->text(), "Inbox");
  EXPECT_EQ(cell->accessibilityLabel(), "Inbox");
}

// The selected profile keeps its row but at height 0, so a row index still equals the profile's
// index in the data source. The manage row has a section of its own after the profiles.
TEST_F(VELSideViewControllerTest, ProfilesListCollapsesTheSelectedProfileAndEndsWithManageRow) {
  side->setSelectedProfile(app->profiles[0]);
  show();
  EXPECT_EQ(side->contentView()->displayOptions(), VELSideViewContentView::kShowCarousel);
  EXPECT_EQ(list().frame(), platform::Rect(0, 152, 320, 568 - 152));

  showProfiles();
  EXPECT_EQ(side->viewMode(), VELSideViewController::kViewModeProfiles);
  EXPECT_EQ(carousel().viewMode(), 1);
  ASSERT_EQ(list().numberOfSections(), 2);
  EXPECT_EQ(list().numberOfItemsInSection(0), 2);
  EXPECT_EQ(list().numberOfItemsInSection(1), 1);
  EXPECT_EQ(frameOf({0, 0}).size.height, 0);
  EXPECT_EQ(frameOf({0, 1}).size.height, 56);
  const auto collapsed =
      std::dynamic_pointer_cast<VELSideViewProfileCell>(list().cellForItemAtIndexPath({0, 0}));
  const auto other =
      std::dynamic_pointer_cast<VELSideViewProfileCell>(list().cellForItemAtIndexPath({0, 1}));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->email(), "bob@example.com");
  EXPECT_TRUE(other->isAccessibilityElement());
  ASSERT_TRUE(collapsed);
  // The cell is laid out at its zero height before its accessibility state is read.
  collapsed->layoutIfNeeded();
  EXPECT_FALSE(collapsed->isAccessibilityElement());
  EXPECT_TRUE(collapsed->accessibilityElementsHidden());
  const auto manage = list().cellForItemAtIndexPath({1, 0});
  ASSERT_TRUE(manage);
  EXPECT_EQ(manage->accessibilityIdentifier(),
            "VELSidePanelManageAccountsButtonAccessibilityIdentifier");
  // The log must hold "manage" alone: this row is not reported as a selected or tapped item.
  tapRow({1, 0});
  EXPECT_EQ(app->events, std::vector<std::string>{"manage"});
}

// Covers three fates of a requested path: applied at once, dropped because no list can hold it, or
// kept pending until the items return.
TEST_F(VELSideViewControllerTest, ItemSelectionSurvivesTheProfilesListAndBadPathsAreDropped) {
  side->setSelectedProfile(app->profiles[0]);
  show();
  tapRow({0, 1});
  EXPECT_EQ(app->events, (std::vector<std::string>{"select {0, 1}", "tap {0, 1}"}));

  // The items have only sections 0 and 1, so section 5 can never be shown. The request must leave
  // neither a pending path nor a change to the row already selected.
  side->selectItemAtIndexPath(IndexPath{5, 0});
  EXPECT_FALSE(side->pendingSelectedItemIndexPath());
  EXPECT_EQ(selection(), (std::vector<IndexPath>{{0, 1}}));

  // The profiles list replaces the rows, so the item selection has to be remembered by the
  // controller and put back afterwards.
  showProfiles();
  showItems();
  EXPECT_EQ(selection(), (std::vector<IndexPath>{{0, 1}}));

  // (0, 2) lies outside the profiles list (two profiles) but inside the items: it waits for them.
  showProfiles();
  side->selectItemAtIndexPath(IndexPath{0, 2});
  EXPECT_EQ(side->pendingSelectedItemIndexPath(), (IndexPath{0, 2}));
  // Returning to the items applies the waiting path, which replaces {0, 1} rather than joining it.
  side->switchToViewMode(VELSideViewController::kViewModeItems);
  ui.run(1);
  EXPECT_EQ(side->viewMode(), VELSideViewController::kViewModeItems);
  EXPECT_EQ(selection(), (std::vector<IndexPath>{{0, 2}}));
}

// The items have three sections and the profiles list two, so the section count must go from 3 to
// 2 and back to 3. The items' scroll offset is kept across the visit, while the profiles start at
// the top.
TEST_F(VELSideViewControllerTest, SwitchingModesReloadsCommonSectionsAndInsertsOrDeletesTheRest) {
  // Longer than the panel, so that the items list can be scrolled.
  app->sections = {
      {"Main", {"Home"}}, {"More", std::vector<std::string>(20, "A")}, {std::nullopt, {"B", "C"}}};
  side->setSelectedProfile(app->profiles[0]);
  show();
  // Guards the offset checks below. The sections are 104, 1016 and 112 points high, 1232 in all,
  // against a list 416 high, which leaves ample room to scroll by 40.
  ASSERT_GT(list().maximumContentOffset().y, 40);
  list().setContentOffset({0, 40});
  showProfiles();
  EXPECT_EQ(list().numberOfSections(), 2);
  EXPECT_EQ(list().contentOffset(), platform::Point(0, 0));
  showItems();
  EXPECT_EQ(list().numberOfSections(), 3);
  EXPECT_EQ(list().numberOfItemsInSection(2), 2);
  EXPECT_EQ(list().contentOffset(), platform::Point(0, 40));
}

// When the data source decides what is selected, several rows can be selected together and its
// answers win: {0, 1} has an odd row index, so the requested path is discarded on the next update
// instead of waiting.
TEST_F(VELSideViewControllerTest, DataSourceThatOwnsSelectionSelectsCellsAndDropsPending) {
  app->ownsSelection = true;
  show();
  EXPECT_TRUE(list().allowsMultipleSelection());
  EXPECT_EQ(selection(), (std::vector<IndexPath>{{0, 0}, {0, 2}, {1, 0}}));
  side->selectItemAtIndexPath(IndexPath{0, 1});
  side->updateMultipleSelectionState();
  EXPECT_FALSE(side->pendingSelectedItemIndexPath());
}

// One outcome of an accepted switch: the value handed to the completion and the profile expected
// to be selected afterwards.
struct SwitchCase {
  const char* name;
  bool success;
  const char* expectedEmail;
};

class VELSideViewProfileSwitchTest : public VELSideViewControllerTest,
                                     public ::testing::WithParamInterface<SwitchCase> {};

// The view returns to the items as soon as the row is tapped, but the selected profile is settled
// only by the completion. Touches stay off in between, so no second switch can be started by hand.
// Success selects Bob and failure keeps Ann; both turn touches on again, keep the carousel in step
// and end with "finished".
TEST_P(VELSideViewProfileSwitchTest, TappedProfileWaitsForTheDelegateWithTouchesOff) {
  side->setSelectedProfile(app->profiles[0]);
  show();
  showProfiles();
  tapRow({0, 1});
  EXPECT_EQ(app->events, std::vector<std::string>{"switch to bob@example.com at 1"});
  EXPECT_EQ(side->viewMode(), VELSideViewController::kViewModeItems);
  EXPECT_FALSE(side->view()->isUserInteractionEnabled());
  // Calling an empty std::function throws, so the test stops here if no completion was stored.
  ASSERT_TRUE(app->pendingSwitch);

  app->pendingSwitch(GetParam().success);
  EXPECT_TRUE(side->view()->isUserInteractionEnabled());
  EXPECT_EQ(side->selectedProfile()->sideViewProfileEmail(), GetParam().expectedEmail);
  EXPECT_EQ(carousel().selectedProfile(), side->selectedProfile());
  EXPECT_EQ(app->events.back(), "finished");
}

// The last argument names the instances "Success" and "Failure" instead of numbering them.
// GoogleTest accepts only unique names of letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Outcomes, VELSideViewProfileSwitchTest,
                         ::testing::Values(SwitchCase{"Success", true, "bob@example.com"},
                                           SwitchCase{"Failure", false, "ann@example.com"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the delegate declining, the new profile is in place when the call returns and touches are
// never left off.
TEST_F(VELSideViewControllerTest, CarouselChoiceSwitchesAtOnceWithoutAHandlingDelegate) {
  app->handlesSwitching = false;
  side->setSelectedProfile(app->profiles[0]);
  show();
  side->carouselViewDidSelectProfile(carousel(), app->profiles[1], 1);
  EXPECT_EQ(side->selectedProfile(), app->profiles[1]);
  EXPECT_TRUE(side->view()->isUserInteractionEnabled());
  // The carousel reports its own end.
  EXPECT_TRUE(app->events.empty());
  // "finished" must come from this call alone; sending it on the choice as well would report one
  // switch twice.
  side->carouselViewDidFinishSelectingProfile(carousel());
  EXPECT_EQ(app->events, std::vector<std::string>{"finished"});
}

// The fake accepts switches by default, so a request for the profile already selected would show
// up in the log and in pendingSwitch.
TEST_F(VELSideViewControllerTest, ChoosingTheSelectedProfileDoesNothing) {
  side->setSelectedProfile(app->profiles[0]);
  show();
  side->beginSwitchToProfileAtIndex(0, true);
  EXPECT_TRUE(app->events.empty());
  EXPECT_TRUE(side->view()->isUserInteractionEnabled());
  EXPECT_FALSE(app->pendingSwitch);
}

// Disabling while the profiles are open does not close them; it puts the carousel in its own
// disabled mode and makes the controller ignore the carousel's request to show the items. Enabling
// again lets the same request through.
TEST_F(VELSideViewControllerTest, DisablingAccountSwitchingKeepsTheListAndFreezesTheCarousel) {
  side->setSelectedProfile(app->profiles[0]);
  show();
  showProfiles();
  side->setDisableAccountSwitching(true);
  EXPECT_EQ(side->viewMode(), VELSideViewController::kViewModeProfiles);
  EXPECT_EQ(carousel().viewMode(), VELSideViewController::kCarouselViewModeSwitchingDisabled);
  showItems();
  EXPECT_EQ(side->viewMode(), VELSideViewController::kViewModeProfiles);
  side->setDisableAccountSwitching(false);
  showItems();
  EXPECT_EQ(side->viewMode(), VELSideViewController::kViewModeItems);
  EXPECT_EQ(carousel().viewMode(), 0);
}

}  // namespace

namespace {

// The row height is 48 with no spacing, so item 2 has its centre at 2 * 48 + 24 = 120. Direction 0
// starts it above its place at 93.4, direction 1 below at 146.6. The x position is unchanged and
// alpha is 0, so it only slides vertically while fading in.
TEST(VELSideViewFlowLayoutTest, AppearingElementsFadeInFromAboveOrBelowByTheirDepth) {
  kbtest::UiTestEnvironment ui;
  struct Case {
    std::int32_t direction;
    float expectedY;
  };
  // Item (0, 2) has its centre at y 120: it starts 0.18 * 120 + 5 = 26.6 points away.
  for (const auto& [direction, expectedY] : {Case{0, 120 - 26.6f}, Case{1, 120 + 26.6f}}) {
    const auto layout = std::make_shared<VELSideViewFlowLayout>();
    layout->setItemSize({320, 48});
    layout->setMinimumLineSpacing(0);
    layout->setAppearDirection(direction);
    const auto view =
        platform::View::make<platform::CollectionView>(platform::Rect(0, 0, 320, 480), layout);
    struct Rows : platform::CollectionViewDataSource {
      std::int32_t numberOfItemsInSection(platform::CollectionView&, std::int32_t) override {
        return 4;
      }
      std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(
          platform::CollectionView& collection, const IndexPath& path) override {
        return collection.dequeueReusableCellWithReuseIdentifier("Row", path);
      }
    };
    const auto rows = std::make_shared<Rows>();
    // The data source dequeues by this identifier, so it is registered before the layout pass that
    // may ask for cells.
    view->registerClass(platform::CollectionViewCellClass::shared(), "Row");
    view->setDataSource(rows);
    view->layoutIfNeeded();
    // Asked for directly, without running an insertion; the pass above has already given the
    // layout its final attributes to start from.
    const auto start = layout->initialLayoutAttributesForAppearingItemAtIndexPath({0, 2});
    ASSERT_TRUE(start);
    EXPECT_FLOAT_EQ(start->center().y, expectedY) << direction;
    EXPECT_EQ(start->center().x, 160);
    EXPECT_EQ(start->alpha(), 0);
  }
}

}  // namespace
