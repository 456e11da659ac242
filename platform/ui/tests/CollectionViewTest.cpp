/*
 * Checks that a collection view's cells, selection and scroll position stay in step with its
 * model. The tests change the model, tell the view what changed, and then compare the cells on
 * screen with what the layout and the model say, once at once and once after the animations have
 * run. A manual clock and the main run loop drive those animations and the touches. Touches go
 * through the window like a user's, and a recording model keeps the order of the delegate calls
 * they cause; calls made from code must leave that log empty.
 */
#include "platform/ui/CollectionView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CollectionViewTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

using testing::Model;
using testing::TitleView;
using testing::ValueCell;

// Records what the user's touches ask and tell; items in `refuseSelect` / `refuseHighlight`
// are refused.
class RecordingModel : public Model {
 public:
  // Not written to the log, so the expected logs hold only questions and news about selection.
  std::optional<bool> shouldHighlightItemAtIndexPath(CollectionView&,
                                                     const IndexPath& path) override {
    return !refuseHighlight.contains(path);
  }
  std::optional<bool> shouldSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override {
    // Logged before the answer, so a refused item leaves a "should select" line with no "select"
    // after it.
    log.push_back("should select " + path.description());
    return !refuseSelect.contains(path);
  }
  bool didSelectItemAtIndexPath(CollectionView&, const IndexPath& path) override {
    log.push_back("select " + path.description());
    return true;
  }
  std::optional<bool> shouldDeselectItemAtIndexPath(CollectionView&,
                                                    const IndexPath& path) override {
    log.push_back("should deselect " + path.description());
    return true;
  }
  bool didDeselectItemAtIndexPath(CollectionView&, const IndexPath& path) override {
    log.push_back("deselect " + path.description());
    return true;
  }

  std::vector<std::string> log;
  std::set<IndexPath> refuseSelect;
  std::set<IndexPath> refuseHighlight;
};

// Takes the item first, while the logged description puts the section first: `at(2, 0)` is written
// "{0, 2}".
IndexPath at(std::int32_t item, std::int32_t section) {
  return IndexPath::forItem(item, section);
}

// A 320 × 480 collection view in a phone window: items 100 × 50, three to a line 10 apart,
// a 20-pt header over each section.
class CollectionViewTest : public ::testing::Test {
 protected:
  CollectionViewTest() {
    layout->setItemSize({100, 50});
    layout->setHeaderReferenceSize({0, 20});
    testing::registerViews(*view);
    window->makeKeyAndVisible();
    window->addSubview(view);
  }

  // The model is filled before the view gets it as data source, and the layout pass at the end
  // creates the first cells, so tests may look at cells straight away.
  void show(std::vector<std::vector<std::string>> sections) {
    model->sections = std::move(sections);
    view->setDataSource(model);
    view->setDelegate(model);
    view->layoutIfNeeded();
  }

  // Every item the layout puts in the visible rectangle has a cell, placed there, showing the
  // model's value; nothing else does.
  void expectCellsMatchModel() {
    view->layoutIfNeeded();
    std::vector<IndexPath> expected;
    for (const auto& attributes : layout->layoutAttributesForElementsInRect(view->bounds()))
      if (attributes->representedElementKind().empty()) expected.push_back(attributes->indexPath());
    // Sorted because the layout's order is not what is being tested; the visible paths are
    // compared in index order.
    std::sort(expected.begin(), expected.end());
    // An assertion rather than an expectation: the loop below looks up a cell for each expected
    // path and dereferences it, so the lists must agree first.
    ASSERT_EQ(view->indexPathsForVisibleItems(), expected);
    for (const IndexPath& path : expected) {
      const auto cell = std::static_pointer_cast<ValueCell>(view->cellForItemAtIndexPath(path));
      EXPECT_EQ(cell->value, model->valueAt(path)) << path.description();
      EXPECT_TRUE(cell->frame().equalTo(layout->layoutAttributesForItemAtIndexPath(path)->frame()))
          << path.description() << " at " << cell->frame().description();
      EXPECT_EQ(cell->superview(), view);
      // The cell's flag must match the view's list in both directions, and a path listed twice
      // fails as well.
      EXPECT_EQ(cell->isSelected(),
                std::ranges::count(view->indexPathsForSelectedItems(), path) == 1);
    }
  }

  // Once the animations are over only the visible cells and headers remain.
  void expectSettled() {
    // One second is enough here for the updates' animations to end and for leaving cells to be
    // taken out of the view.
    RunLoop::main().runFor(1);
    expectCellsMatchModel();
    const auto headers = std::ranges::count_if(view->subviews(), [](const auto& subview) {
      return dynamic_cast<TitleView*>(subview.get()) != nullptr;
    });
    EXPECT_EQ(view->subviews().size(),
              view->visibleCells().size() + static_cast<std::size_t>(headers));
    // Expects a header on screen for each section, so this helper suits only models whose section
    // headers are all visible at the current offset.
    EXPECT_EQ(static_cast<std::size_t>(headers), model->sections.size());
  }

  // A press and release at one point in window coordinates, followed by a short run of the loop so
  // that work put off by the touch is done before the next one.
  void tap(Point point) {
    window->sendTouch(1, TouchPhase::Began, point);
    window->sendTouch(1, TouchPhase::Ended, point);
    RunLoop::main().runFor(0.1);
  }

  // Declared first, so the manual clock is in place before the window and the view are built and
  // is removed only after they are gone. The layout likewise has to precede the view that takes
  // it.
  ScopedManualClock clock;
  std::shared_ptr<Window> window = Window::make();
  std::shared_ptr<CollectionViewFlowLayout> layout = std::make_shared<CollectionViewFlowLayout>();
  std::shared_ptr<CollectionView> view = View::make<CollectionView>({0, 0, 320, 480}, layout);
  std::shared_ptr<RecordingModel> model = std::make_shared<RecordingModel>();
};

TEST_F(CollectionViewTest, BatchUpdatesKeepTheCellsInStepWithTheModel) {
  show({{"a0", "a1", "a2", "a3", "a4"}, {"b0", "b1", "b2"}});
  expectCellsMatchModel();
  // Selects a2, so the test can follow one selected item through each of the updates below.
  view->selectItemAtIndexPath(at(2, 0), false, CollectionViewScrollPositionNone);

  SCOPED_TRACE("deletes, inserts and reloads named in any order");
  bool completed = false;
  view->performBatchUpdates(
      [&] {
        // Deleting a1 first and inserting at 0 afterwards gives new, a0, a2, a3, a4.
        model->sections[0] = {"new", "a0", "a2", "a3", "a4"};
        model->sections[1][0] = "b0*";
        // Inserted paths count in the new arrangement and deleted ones in the old, which is why
        // the order of the calls inside the batch does not matter.
        view->insertItemsAtIndexPaths({at(0, 0)});
        view->reloadItemsAtIndexPaths({at(0, 1)});
        view->deleteItemsAtIndexPaths({at(1, 0)});
      },
      [&](bool finished) { completed = finished; });
  expectCellsMatchModel();
  // The path is unchanged only by chance: a2 falls from 2 to 1 when a1 goes, and returns to 2 when
  // the new item comes in front.
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{at(2, 0)})) << "a2 stays";
  // The cells already match the model here, but completion waits for the animations that
  // `expectSettled` runs.
  EXPECT_FALSE(completed);
  expectSettled();
  EXPECT_TRUE(completed);

  SCOPED_TRACE("sections: one deleted, one inserted before the survivor");
  // The old first section is copied into the new list before the assignment replaces it.
  model->sections = {{"c0", "c1"}, model->sections[0]};
  view->performBatchUpdates([&] {
    view->insertSections({0});
    // Index 1 is the old b section, although by the new count index 1 is the survivor; so the
    // selection moves from section 0 to section 1.
    view->deleteSections({1});
  });
  expectCellsMatchModel();
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{at(2, 1)}));
  expectSettled();

  SCOPED_TRACE("a reloaded section takes a new count and drops its selection");
  model->sections[1] = {"x", "y"};
  view->reloadSections({1});
  expectCellsMatchModel();
  EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
  expectSettled();

  SCOPED_TRACE("single changes outside a batch");
  // Outside a batch each call is an update of its own, so the model has to hold the matching
  // change before each one, not just at the end.
  model->sections[0].push_back("c2");
  view->insertItemsAtIndexPaths({at(2, 0)});
  model->sections[1].erase(model->sections[1].begin());
  view->deleteItemsAtIndexPaths({at(0, 1)});
  expectCellsMatchModel();
  expectSettled();
  EXPECT_EQ(view->numberOfItemsInSection(0), 3);
  EXPECT_EQ(view->numberOfItemsInSection(1), 1);
}

TEST_F(CollectionViewTest, AnUpdateTheDataSourceDoesNotFollowStops) {
  show({{"a", "b"}});
  // The model grows from 2 to 3 items while the view is told of one deletion, which would leave 1.
  // The view stops the program instead of showing cells that do not fit the model.
  model->sections[0].push_back("c");
  EXPECT_DEATH(view->deleteItemsAtIndexPaths({at(0, 0)}),
               "the data source's count of items does not follow from the update");
}

TEST_F(CollectionViewTest, UpdatesMoveItemsOnAndOffTheScreen) {
  std::vector<std::string> items;
  for (int i = 0; i < 40; ++i) items.push_back("i" + std::to_string(i));
  show({items});
  // Lines start at 20 and repeat every 60 points, so eight of them, 24 items, begin above 480.
  const std::size_t visible = view->visibleCells().size();

  // Deleting the first line pulls the next line into view; inserting two lines pushes items out.
  model->sections[0].erase(model->sections[0].begin(), model->sections[0].begin() + 3);
  view->deleteItemsAtIndexPaths({at(0, 0), at(1, 0), at(2, 0)});
  expectCellsMatchModel();
  expectSettled();
  // Each name goes to the front, so they end up as n5 to n0; the six new items fill exactly the
  // first two lines.
  for (int i = 0; i < 6; ++i)
    model->sections[0].insert(model->sections[0].begin(), "n" + std::to_string(i));
  view->insertItemsAtIndexPaths({at(0, 0), at(1, 0), at(2, 0), at(3, 0), at(4, 0), at(5, 0)});
  expectCellsMatchModel();
  expectSettled();
  // With 40 - 3 + 6 = 43 items there is still more than a screenful, so the number of visible
  // cells must be what it was.
  EXPECT_EQ(view->visibleCells().size(), visible);
}

TEST_F(CollectionViewTest, ScrolledOutCellsAreReusedAfterBeingPrepared) {
  std::vector<std::string> items;
  for (int i = 0; i < 90; ++i) items.push_back("i" + std::to_string(i));
  show({items});
  view->selectItemAtIndexPath(at(0, 0), false, CollectionViewScrollPositionNone);
  // Collects the distinct cell objects seen on screen; with reuse this set stops growing soon
  // after scrolling starts.
  std::set<const CollectionViewCell*> made;
  const auto collect = [&] {
    for (const auto& cell : view->visibleCells()) made.insert(cell.get());
  };
  collect();
  const std::size_t onScreen = made.size();

  for (float y = 100; y <= 1500; y += 100) {
    view->setContentOffset({0, y});
    view->layoutIfNeeded();
    // Checked at each step, so a reused cell that kept an old value, frame or selection is caught
    // where it happens.
    expectCellsMatchModel();
    collect();
  }
  // One line more than a screen's worth at most: the rest came back from the queue.
  EXPECT_LE(made.size(), onScreen + 3);
  for (const auto& cell : view->visibleCells()) {
    const auto& valueCell = static_cast<const ValueCell&>(*cell);
    // Each cell now on screen has served another item before, so it must have been prepared at
    // least once. The selected first item's cell may be among them, and must not bring its
    // selected look along.
    EXPECT_GE(valueCell.timesPrepared, 1) << valueCell.value;
    EXPECT_FALSE(cell->isSelected()) << valueCell.value;
  }

  view->scrollToItemAtIndexPath(at(0, 0), CollectionViewScrollPositionTop, false);
  view->layoutIfNeeded();
  EXPECT_EQ(view->contentOffset().y, 20) << "the item's top, under the header";
  // The selection is kept by index path in the view, not in the cell, so it is back when the item
  // gets a cell again.
  EXPECT_TRUE(view->cellForItemAtIndexPath(at(0, 0))->isSelected());
  expectCellsMatchModel();
}

TEST_F(CollectionViewTest, ScrollToItemPlacesItWithinTheContent) {
  std::vector<std::string> items(90, "x");
  show({items});
  // Item 45 is on line 15: y = 20 + 15 × 60 = 920, 50 high; content 20 + 30 × 60 - 10 = 1810.
  const struct {
    std::uint32_t position;
    float offset;
  } cases[] = {
      {CollectionViewScrollPositionTop, 920},
      {CollectionViewScrollPositionCenteredVertically, 945 - 240},
      {CollectionViewScrollPositionBottom, 970 - 480},
      {CollectionViewScrollPositionNone, 970 - 480},  // stays where it was
  };
  // The order of the rows matters: the last one asks for no particular position and finds the item
  // already visible at the offset left by the row before it.
  for (const auto& c : cases) {
    view->scrollToItemAtIndexPath(at(45, 0), c.position, false);
    EXPECT_EQ(view->contentOffset().y, c.offset) << c.position;
  }
  // The last line starts at 20 + 29 × 60 = 1760, but the offset stops at 1330 so that the view
  // does not show space below the content.
  view->scrollToItemAtIndexPath(at(89, 0), CollectionViewScrollPositionTop, false);
  EXPECT_EQ(view->contentOffset().y, 1810 - 480) << "no further than the content's end";
  // Putting the item's lower edge, 70, at the bottom of the view would need an offset of 70 - 480
  // = -410, which is held at 0.
  view->scrollToItemAtIndexPath(at(0, 0), CollectionViewScrollPositionBottom, false);
  EXPECT_EQ(view->contentOffset().y, 0) << "no further than the content's start";
}

TEST_F(CollectionViewTest, TapsToggleItemsInMultipleSelection) {
  show({{"a", "b", "c", "d", "e"}});
  view->setAllowsMultipleSelection(true);
  model->refuseSelect = {at(2, 0)};
  model->refuseHighlight = {at(0, 1)};
  // Lines start under the 20-pt header; item centres at x 50, 160, 270.
  tap({50, 45});   // a
  tap({160, 45});  // b
  tap({50, 45});   // a again: deselected
  tap({270, 45});  // c: refused
  tap({50, 105});  // d
  // Selecting b and d deselects nothing. Only the second tap on a asks about deselection, and the
  // refused c leaves its question alone in the log.
  EXPECT_EQ(model->log, (std::vector<std::string>{
                            "should select {0, 0}", "select {0, 0}", "should select {0, 1}",
                            "select {0, 1}", "should deselect {0, 0}", "deselect {0, 0}",
                            "should select {0, 2}", "should select {0, 3}", "select {0, 3}"}));
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{at(1, 0), at(3, 0)}));
  EXPECT_TRUE(view->cellForItemAtIndexPath(at(1, 0))->isSelected());
  EXPECT_FALSE(view->cellForItemAtIndexPath(at(0, 0))->isSelected());

  // Code tells the delegate nothing.
  model->log.clear();
  view->selectItemAtIndexPath(at(4, 0), false, CollectionViewScrollPositionNone);
  view->deselectItemAtIndexPath(at(1, 0), false);
  EXPECT_TRUE(model->log.empty());
  // Selecting from code adds e to the items already selected, as taps do in this mode.
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{at(3, 0), at(4, 0)}));
}

TEST_F(CollectionViewTest, ATapInSingleSelectionReplacesTheSelectionAndHighlightsWhileDown) {
  show({{"a", "b"}, {"c"}});
  model->refuseHighlight = {at(0, 1)};
  // A line of two spreads them to both edges: b is at x 220.
  tap({50, 45});
  // Press and release are sent separately so that the highlight can be checked in between; `tap`
  // would be over before the check.
  window->sendTouch(1, TouchPhase::Began, {270, 45});
  RunLoop::main().runFor(0.2);
  EXPECT_TRUE(view->cellForItemAtIndexPath(at(1, 0))->isHighlighted());
  window->sendTouch(1, TouchPhase::Ended, {270, 45});
  EXPECT_FALSE(view->cellForItemAtIndexPath(at(1, 0))->isHighlighted());
  // Section 1: its header is at 70, its item at 90.
  tap({50, 115});
  // In single selection the new item is asked about first, then the old one is dropped, then the
  // new one is reported. The view does not ask whether the old item may be deselected.
  EXPECT_EQ(model->log,
            (std::vector<std::string>{"should select {0, 0}", "select {0, 0}",
                                      "should select {0, 1}", "deselect {0, 0}", "select {0, 1}"}))
      << "an item that may not be highlighted is not selected either";
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{at(1, 0)}));
}

TEST_F(CollectionViewTest, ReloadDataAsksAgainAndDropsTheSelection) {
  show({{"a", "b"}});
  view->selectItemAtIndexPath(at(1, 0), false, CollectionViewScrollPositionNone);
  model->sections = {{"c"}, {"d", "e", "f"}};
  // Unlike the updates above, a reload needs no account of what changed: both the section and item
  // counts may differ, at the price of the selection.
  view->reloadData();
  EXPECT_EQ(view->numberOfSections(), 2);
  EXPECT_EQ(view->numberOfItemsInSection(1), 3);
  EXPECT_TRUE(view->indexPathsForSelectedItems().empty());
  expectSettled();
  // The subviews hold cells and headers together, so the first header is picked by its type. Its
  // identifier shows that it was made for the kind the model asked for.
  const auto header = std::static_pointer_cast<TitleView>(*std::ranges::find_if(
      view->subviews(), [](const auto& v) { return dynamic_cast<TitleView*>(v.get()); }));
  EXPECT_EQ(header->reuseIdentifier(), Model::kHeader);
}

}  // namespace
}  // namespace platform
