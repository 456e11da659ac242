/*
 * Drives the card table controller in a window: rows and header cards from the model, the keyboard
 * inset, the navigation header's shadow, redrawing after edits, swiping sections away, and
 * rotation. The fixtures make the controller, pass it to the model, set the model on it and then
 * install it as the window's root, whose layout brings up the table. Subclasses of the controller
 * count decorated cells and record the swipe callbacks. Many effects take time, so a check before
 * ui.run and one after it look at two stages of the same change.
 */
#include "ui-toolkit/table/VELTableViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "loom/LMCellFactory.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/uidriver/UiDriver.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"
#include "ui-toolkit/navigation/VELUINavigationHeaderView.h"
#include "ui-toolkit/table/VELCardTableViewCell.h"
#include "ui-toolkit/table/VELTableViewModel.h"
#include "ui-toolkit/table/tests/TableTestSupport.h"

namespace {

using platform::IndexPath;
using tabletest::row;

// Counts the rows the table decorates again.
class CountingController : public VELTableViewController {
 public:
  bool willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                       IndexPath indexPath) override {
    // Includes the table's own first display, so tests set the counter to 0 or take a difference
    // before the step they measure.
    ++displays;
    return VELTableViewController::willDisplayCell(table, cell, indexPath);
  }
  int displays = 0;
};

class VELTableViewControllerTest : public ::testing::Test {
 protected:
  VELTableViewControllerTest() {
    // The empty string opens a section without a title, so section 0 has two rows below "Accounts"
    // and section 1 has one row and no header card.
    model = std::make_shared<VELTableViewModel>(
        LMSectionedArray{"Accounts", row("a"), row("b"), "", row("c")}, controller);
    controller->setModel(model);
  }
  // Kept apart from the constructor, so that a test can change the controller first, for example
  // take its model away.
  void show() {
    ui.window->setRootViewController(controller);
    ui.window->layoutIfNeeded();
  }

  loomtest::UiFixture ui;
  // Made by its initialiser because the constructor's body already passes it to the model. The
  // fixture above it is built earlier and destroyed later.
  std::shared_ptr<CountingController> controller = std::make_shared<CountingController>();
  std::shared_ptr<VELTableViewModel> model;
};

TEST_F(VELTableViewControllerTest, ModelRowsBecomeCardsWithAHeaderCardForTitledSections) {
  show();
  const auto& table = controller->tableView();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->style(), platform::TableViewStyle::Grouped);
  EXPECT_EQ(table->dataSource(), model);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(
      std::dynamic_pointer_cast<VELCardTableViewCell>(table->cellForRowAtIndexPath({0, 0})));
  // Card edge 1.5 above the first row; the text rows are at their 50 pt minimum.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, 51.5f);
  // The only row of its section has a card edge on both sides: 50 + 1.5 + 1.5.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).size.height, 53);

  // The style's height for a titled first section in a table without a header view; further
  // sections get 61.
  EXPECT_EQ(table->rectForHeaderInSection(0).size.height, 62);
  EXPECT_EQ(table->rectForHeaderInSection(1).size.height, 10) << "untitled";
  const auto header = table->vel_headerViewForSection(0);
  ASSERT_TRUE(header) << "registered once made";
  // The untitled section has a header height of 10 but no view to go with it.
  EXPECT_FALSE(table->vel_headerViewForSection(1));
  ASSERT_EQ(header->subviews().size(), 1u);
  const auto card = header->subviews().front();
  EXPECT_EQ(card->frame().origin.x, 9) << "inset like the rows' cards";
  EXPECT_EQ(std::dynamic_pointer_cast<VELCardTableViewCell>(card)->backgroundView()->tag(),
            kVELSectionHeaderBackgroundTag);
  // The last section's footer takes 11 where others take 1.
  EXPECT_EQ(table->rectForFooterInSection(1).size.height, 11);
}

TEST_F(VELTableViewControllerTest, WithoutAModelTheControllerServesAnEmptyTable) {
  controller->setModel(nullptr);
  show();
  // A null model is allowed: the controller then is the data source itself and reports no rows.
  EXPECT_EQ(controller->tableView()->dataSource(), controller);
  EXPECT_EQ(controller->tableView()->numberOfRowsInSection(0), 0);
  controller->setModel(model);
  EXPECT_EQ(controller->tableView()->dataSource(), model) << "at once once loaded";
}

TEST_F(VELTableViewControllerTest, FollowsTheKeyboardOnlyWhileAsked) {
  show();
  const auto& table = controller->tableView();
  // The field spans 400 to 430. On a screen 568 high a keyboard of 216 starts at 352, so it would
  // cover the field.
  auto field = platform::View::make<platform::TextField>({10, 400, 300, 30});
  table->addSubview(field);

  ASSERT_TRUE(field->becomeFirstResponder());
  // Half a second gives the keyboard time to finish moving before the inset is read.
  ui.run(0.5);
  EXPECT_EQ(table->contentInset().bottom, 0) << "off by default";
  ASSERT_TRUE(field->resignFirstResponder());
  ui.run(0.5);

  controller->setRespondsToKeyboardEvents(true);
  ASSERT_TRUE(field->becomeFirstResponder());
  ui.run(0.5);
  EXPECT_EQ(table->contentInset().bottom, 216) << "the keyboard covers the table's bottom";
  controller->setRespondsToKeyboardEvents(false);
  // Read without running the clock and with the field still first responder, so it is the switch
  // that restores the inset and not the keyboard's leaving.
  EXPECT_EQ(table->contentInset().bottom, 0) << "stopping restores the inset";
  ASSERT_TRUE(field->resignFirstResponder());
  ui.run(0.5);
}

TEST_F(VELTableViewControllerTest, ScrollingShowsTheHeaderShadowAndTheTopHidesIt) {
  auto navigation = VELUINavigationController::create(controller);
  ui.window->setRootViewController(navigation);
  ui.window->layoutIfNeeded();
  auto header = std::dynamic_pointer_cast<VELUINavigationHeaderView>(navigation->headerView());
  ASSERT_TRUE(header);
  ASSERT_TRUE(controller->isViewVisible());
  // Set while no shadow has been shown yet; the header has to have it once scrolling brings the
  // shadow up.
  controller->setHeaderShadowOffset(3);

  auto& table = *controller->tableView();
  // What counts is where the scroll will come to rest, not where the table is now: the calls are
  // made by hand and the table itself hasn't moved.
  platform::Point target{0, 120};
  controller->scrollViewWillEndDragging(table, {0, 0}, target);
  EXPECT_FALSE(header->bottomShadowHidden());
  EXPECT_EQ(header->bottomShadowOffset(), 3);
  target = {0, 0};
  controller->scrollViewWillEndDragging(table, {0, 0}, target);
  EXPECT_TRUE(header->bottomShadowHidden());

  // Sends a resting point below the top first, so that it is the request to scroll to the top that
  // has to hide the shadow.
  target = {0, 40};
  controller->scrollViewWillEndDragging(table, {0, 0}, target);
  EXPECT_EQ(controller->scrollViewShouldScrollToTop(table), true);
  EXPECT_TRUE(header->bottomShadowHidden());

  // With following switched off, the same target of 40 leaves the shadow as it was, hidden.
  controller->setScrollViewUpdatesHeaderShadow(false);
  controller->scrollViewWillEndDragging(table, {0, 0}, target);
  EXPECT_TRUE(header->bottomShadowHidden()) << "not following";
}

TEST_F(VELTableViewControllerTest, RowEditsRedrawTheCardsOnceAtTheOutermostBatchEnd) {
  show();
  auto& table = *controller->tableView();
  controller->displays = 0;
  // Batches nest: the cards are redrawn at the endUpdates that matches the first beginUpdates, not
  // at the inner one.
  table.beginUpdates();
  table.beginUpdates();
  for (int i = 0; i < 3; ++i) {
    // The model changes first and returns the index paths for the table, which keeps the two in
    // step. Calling the table with paths the model doesn't have yet would break that.
    table.insertRowsAtIndexPaths(model->addObject(row("new"), 0),
                                 platform::TableViewRowAnimation::None);
  }
  table.endUpdates();
  EXPECT_EQ(controller->displays, 0) << "still inside the outer batch";
  table.endUpdates();
  const int visible = static_cast<int>(table.visibleCells().size());
  EXPECT_GE(controller->displays, visible) << "every visible card redrawn";
  // Allows one display by the table and one redraw for each visible cell. A redraw for each of the
  // three inserts would come to at least 3 × visible and fail here.
  EXPECT_LE(controller->displays, 2 * visible) << "once, besides the table's own display";

  controller->displays = 0;
  // Section 0 holds 2 + 3 = 5 rows by now, so row 4 is its last.
  table.deleteRowsAtIndexPaths(model->removeObjectAtIndexPath({0, 4}),
                               platform::TableViewRowAnimation::None);
  EXPECT_GT(controller->displays, 0) << "outside a batch: at once";
}

TEST_F(VELTableViewControllerTest, ARowMoveReloadsTheVisibleRowsALittleLater) {
  show();
  auto& table = *controller->tableView();
  const auto moved = model->objectAtIndexPath(IndexPath{0, 0});
  model->moveRowAtIndexPath(table, {0, 0}, {0, 1});
  // Checked before the clock runs: the model is reordered at once, and just the reload comes
  // later.
  EXPECT_EQ(model->objectAtIndexPath(IndexPath{0, 1}), moved);
  ui.run(0.2);
  // The reload is due between 0.2 and 0.3 seconds after the move. Counting from here leaves out
  // the displays that the move itself caused.
  const int beforeReload = controller->displays;
  ui.run(0.1);
  EXPECT_EQ(controller->displays - beforeReload, static_cast<int>(table.visibleCells().size()))
      << "every visible row reloaded once";
}

TEST_F(VELTableViewControllerTest, HeaderRegistryPadsAndDropsDeletedSections) {
  show();
  auto& table = *controller->tableView();
  table.reloadData();
  // A reload forgets the registered views, the one for "Accounts" included, until the table makes
  // them again.
  EXPECT_EQ(table.headerViewSlotCount(), 0u);
  const auto five = platform::View::make<platform::View>();
  // Registering at 5 fills the slots before it with empty ones, which makes 6 in all. Asking for
  // an empty slot, or for a section past the end such as 9, gives null.
  table.registerHeaderView(five, 5);
  EXPECT_EQ(table.headerViewSlotCount(), 6u);
  EXPECT_FALSE(table.vel_headerViewForSection(2));
  EXPECT_EQ(table.vel_headerViewForSection(5), five);
  EXPECT_FALSE(table.vel_headerViewForSection(9));
}

TEST_F(VELTableViewControllerTest, AFinishedSwipeRemovesTheSectionFromModelAndTable) {
  show();
  auto& table = *controller->tableView();
  EXPECT_FALSE(controller->canSwipeToDismissAtSection(table, 0));
  ASSERT_TRUE(table.vel_headerViewForSection(0));
  // The plain controller has just refused the swipe, so the callback is called by hand: it removes
  // the section without asking again.
  controller->didEndSwipeToDismissAtSection(table, 0);
  ui.run(1);
  EXPECT_EQ(table.numberOfSections(), 1);
  EXPECT_EQ(model->numberOfSectionsInTableView(table), 1);
  // The untitled section has moved up to 0 and has no header view, so a view found here would be a
  // stale one of the removed section.
  EXPECT_FALSE(table.vel_headerViewForSection(0)) << "the slot went with its section";
}

}  // namespace

namespace {

// Lets every section go.
class SwipingController : public CountingController {
 public:
  bool canSwipeToDismissAtSection(VELTableView& /*tableView*/, std::int32_t section) override {
    asked = section;
    return true;
  }
  bool didCancelSwipeToDismissAtSection(VELTableView& /*tableView*/,
                                        std::int32_t section) override {
    cancelled = section;
    return true;
  }
  // Starts at -1 for "not called", since 0 is a real section.
  std::int32_t asked = -1;
  std::int32_t cancelled = -1;
};

class VELTableViewAnimationsTest : public ::testing::Test {
 protected:
  VELTableViewAnimationsTest() {
    // Both sections have a title here, so a swipe on either has a header card to deal with besides
    // the rows.
    model = std::make_shared<VELTableViewModel>(
        LMSectionedArray{"Accounts", row("a"), row("b"), "Other", row("c")}, controller);
    controller->setModel(model);
    ui.window->setRootViewController(controller);
    ui.window->layoutIfNeeded();
    animations = controller->tableViewAnimations();
  }
  platform::Point pointInSection(std::int32_t section) const {
    // Taken from the table's own layout, so the point stays inside the row when header or row
    // heights change.
    const auto rect = controller->tableView()->rectForRowAtIndexPath({section, 0});
    return {rect.midX(), rect.midY()};
  }

  loomtest::UiFixture ui;
  std::shared_ptr<SwipingController> controller = std::make_shared<SwipingController>();
  std::shared_ptr<VELTableViewModel> model;
  std::shared_ptr<VELTableViewAnimations> animations;
};

TEST_F(VELTableViewAnimationsTest, TheCardFadesAndTurnsPastTheDeadZone) {
  ASSERT_TRUE(animations);
  // Threshold: half of 320.
  EXPECT_EQ(animations->distanceThresholdForDismissal(), 160);
  // Up to 50 nothing fades. From there alpha falls from 1 to 0.5 over the 110 points to the
  // threshold, so 105, halfway, gives 0.75. The direction makes no difference, and beyond 160 the
  // value stays at 0.5.
  EXPECT_EQ(animations->dismissalAlphaForTranslationX(50), 1);
  EXPECT_EQ(animations->dismissalAlphaForTranslationX(-105), 0.75f);
  EXPECT_EQ(animations->dismissalAlphaForTranslationX(160), 0.5f);
  EXPECT_EQ(animations->dismissalAlphaForTranslationX(300), 0.5f);

  // Inside the dead zone the card moves one to one with the finger and doesn't turn.
  EXPECT_EQ(animations->transformForTranslationX(30),
            platform::AffineTransform::translation(30, 0));
  const auto turned = animations->transformForTranslationX(150);
  // Slides at max(50, 0.567 × 150) and turns by 100/320 of 30°, about a point 400 below.
  const float angle = 100.0f / 320 * static_cast<float>(std::numbers::pi / 6);
  const auto centre = turned.apply(platform::Point{0, 0});
  // Turning about a point 400 below moves the origin sideways by 400 × sin(angle). With 100/320 of
  // 30°, or 9.375°, that is about 65, and the slide of 0.567 × 150 adds about 85, which makes some
  // 150 in all.
  EXPECT_NEAR(centre.x, 400 * std::sin(angle) + 0.5669873f * 150, 1e-3);
  // A swipe to the left has to go left, and further than the least slide of 50.
  EXPECT_LT(animations->transformForTranslationX(-150).apply(platform::Point{0, 0}).x, -50);
}

TEST_F(VELTableViewAnimationsTest, OffUntilEnabledThenAFlingRemovesTheSection) {
  const auto& table = controller->tableView();
  EXPECT_FALSE(animations->panGesture()->isEnabled());
  // Called directly, past the disabled gesture, so the setting has to be respected here as well.
  animations->panBegan(pointInSection(1));
  EXPECT_FALSE(animations->dismissSnapshotView()) << "not enabled";

  animations->setEnableSwipeToDismissSection(true);
  EXPECT_TRUE(animations->panGesture()->isEnabled());
  animations->panBegan(pointInSection(1));
  EXPECT_EQ(controller->asked, 1);
  // The swipe moves a picture of the section, placed in the table exactly over it, while the real
  // rows underneath go to alpha 0.
  const auto picture = animations->dismissSnapshotView();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->superview(), table);
  EXPECT_EQ(picture->frame(), table->rectForSection(1));
  EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->alpha(), 0);

  // 120 alone is short of the threshold of 160, so it takes the speed at the end to carry this
  // swipe through.
  animations->panChanged(120);
  EXPECT_EQ(picture->alpha(), animations->dismissalAlphaForTranslationX(120));
  animations->panEnded(120, 1000);  // 120 + 50 of momentum passes 160
  ui.run(1);
  EXPECT_FALSE(picture->superview()) << "flown out";
  // Model and table have to lose the section together, or their counts would no longer match.
  EXPECT_EQ(model->numberOfSectionsInTableView(*table), 1);
  EXPECT_EQ(table->numberOfSections(), 1);
}

TEST_F(VELTableViewAnimationsTest, AShortSwipeSpringsBackAndRestoresTheRows) {
  const auto& table = controller->tableView();
  animations->setEnableSwipeToDismissSection(true);
  animations->panBegan(pointInSection(0));
  const auto picture = animations->dismissSnapshotView();
  ASSERT_TRUE(picture);
  animations->panChanged(80);
  // 80 without any speed stays below 160, so the section is kept.
  animations->panEnded(80, 0);
  EXPECT_TRUE(picture->superview()) << "springing back";
  // The cancel callback waits for the spring to end: the picture is still in the table at this
  // point, and the field still holds its initial -1.
  EXPECT_EQ(controller->cancelled, -1);
  ui.run(0.5);
  EXPECT_FALSE(picture->superview());
  EXPECT_EQ(controller->cancelled, 0);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->alpha(), 1);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->alpha(), 1);
  // The header card has to come back along with the rows, as the picture had stood in for the
  // whole section.
  EXPECT_EQ(table->vel_headerViewForSection(0)->alpha(), 1);
  EXPECT_EQ(table->numberOfSections(), 2);
}

// Records the scrolling the table reports.
class ScrollCounter : public platform::ScrollViewDelegate {
 public:
  bool scrollViewDidScroll(platform::ScrollView& /*scrollView*/) override {
    ++scrolls;
    return true;
  }
  int scrolls = 0;
};

TEST(VELTableViewSwipePictureTest, ThePictureHoldsRowsBelowTheVisiblePartAndTheTableIsRestored) {
  loomtest::UiFixture ui;
  auto controller = std::make_shared<SwipingController>();
  LMSectionedArray rows{"Top", row("a")};
  // A pushed string opens a section just as one in the braces does, so the eight rows of the loop
  // all belong to "Long".
  rows.push_back("Long");
  for (int i = 0; i < 8; ++i) rows.push_back(row("long row"));
  auto model = std::make_shared<VELTableViewModel>(rows, controller);
  controller->setModel(model);
  ui.window->setRootViewController(controller);
  ui.window->layoutIfNeeded();
  const auto& table = controller->tableView();
  const auto animations = controller->tableViewAnimations();
  animations->setEnableSwipeToDismissSection(true);
  // Scrolled a little and shorter than the screen (a keyboard covers the rest), the last rows
  // of the long section below its visible part but within the screen's height.
  table->setFrame({0, 0, 320, 300});
  table->setContentOffset({0, 30});
  ui.window->layoutIfNeeded();
  const auto lastRow = table->rectForRowAtIndexPath({1, 7});
  // The visible part runs from 30 to 330. These checks make sure of the test's premise: the last
  // row lies below 330, ends above 598, and has no cell yet, so a picture of just the visible
  // cells would miss it.
  ASSERT_GT(lastRow.minY(), 30 + 300);
  ASSERT_LT(lastRow.maxY(), 30 + 568);
  ASSERT_FALSE(table->cellForRowAtIndexPath({1, 7}));
  const auto scrolls = std::make_shared<ScrollCounter>();
  // Named through ScrollView because the table's own setDelegate is meant for the table's
  // delegate. It is set after the scrolling above, so the counter starts with the swipe.
  table->platform::ScrollView::setDelegate(scrolls);
  const auto frame = table->frame();

  const auto first = table->rectForRowAtIndexPath({1, 0});
  animations->panBegan({first.midX(), first.midY()});
  const auto picture = animations->dismissSnapshotView();
  ASSERT_TRUE(picture && picture->image());
  const auto& image = *picture->image();
  const auto section = table->rectForSection(1);
  // The picture begins at the section's top, so a row's y is taken from there, and the image's
  // scale turns points into pixels. A row counts as drawn when the pixel in its middle isn't fully
  // transparent.
  auto inkAt = [&](const platform::Rect& rowRect) {
    const float scale = image.scale();
    return image
               .pixelAt(static_cast<int>(rowRect.midX() * scale),
                        static_cast<int>((rowRect.midY() - section.minY()) * scale))
               .alpha > 0;
  };
  EXPECT_TRUE(inkAt(first)) << "the first row, under the finger";
  EXPECT_TRUE(inkAt(lastRow)) << "the last row, below the visible part";

  // Drawing rows below the visible part takes a resized table for a moment, so frame, offset,
  // scroll indicator and delegate all have to be back as they were.
  EXPECT_EQ(table->frame(), frame);
  EXPECT_EQ(table->contentOffset(), (platform::Point{0, 30}));
  EXPECT_TRUE(table->showsVerticalScrollIndicator());
  EXPECT_EQ(table->platform::ScrollView::delegate(), scrolls);
  EXPECT_EQ(scrolls->scrolls, 0) << "nothing heard of the resizing";
  EXPECT_TRUE(table->layer().shouldRasterize());
}

}  // namespace

namespace {

// Pixels of two frames of one size that differ.
int differingPixels(const platform::Image& a, const platform::Image& b) {
  // -1 can't pass for a count, so frames of different sizes fail a comparison with 0.
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
  int count = 0;
  for (int y = 0; y < a.pixelHeight(); ++y) {
    for (int x = 0; x < a.pixelWidth(); ++x) {
      if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) ++count;
    }
  }
  return count;
}

// A list turned with the device draws as the same list opened after the turn.
TEST(VELTableViewRotationTest, RowsTurnedWithTheDeviceDrawAsRowsOpenedAfterTheTurn) {
  loomtest::UiFixture ui;
  platform::UiDriver driver(ui.window->screen());
  // Holds on to each controller, so the first list stays alive when the second one replaces it as
  // the window's root.
  std::vector<std::shared_ptr<VELTableViewController>> opened;
  auto open = [&] {
    auto controller = std::make_shared<VELTableViewController>();
    auto model = std::make_shared<VELTableViewModel>(
        LMSectionedArray{"Accounts", row("first row"), row("second row"), "", row("third")},
        controller);
    controller->setModel(model);
    ui.window->setRootViewController(controller);
    ui.window->layoutIfNeeded();
    opened.push_back(controller);
    driver.wait(2);  // a new list flashes its scroll indicator
  };
  open();
  const auto portrait = driver.renderFrame();
  driver.rotate(platform::InterfaceOrientation::LandscapeLeft);
  // Drawn while in landscape, so that the turn back starts from rows really shown at that width.
  driver.renderFrame();
  driver.rotate(platform::InterfaceOrientation::Portrait);
  const auto back = driver.renderFrame();
  // Either frame may be null, so both are checked before they are dereferenced.
  ASSERT_TRUE(portrait && back);
  EXPECT_EQ(differingPixels(*portrait, *back), 0) << "turned there and back";

  driver.rotate(platform::InterfaceOrientation::LandscapeLeft);
  const auto turned = driver.renderFrame();
  // The second list is opened with the device already in landscape. Equal pixels then mean that
  // the turned list kept nothing of its portrait layout.
  open();
  const auto fresh = driver.renderFrame();
  ASSERT_TRUE(turned && fresh);
  EXPECT_EQ(differingPixels(*turned, *fresh), 0) << "turned, and opened turned";
}

}  // namespace
