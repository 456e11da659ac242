/*
 * Runs a table view in a window against a model of strings that acts as both data source and
 * delegate. Tests change the model, tell the table about the same change, let animations settle,
 * and then compare the visible cells with the model. The table checks its row and section counts
 * against the data source, so the model must already be changed when an update is applied. A
 * manual clock and a fake text engine come from the fixture, and a derived fixture adds finger
 * drags that compete with a second pan recognizer.
 */
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/text/FakeTextEngine.h"
#include "platform/text/TextEngine.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

using Model = std::vector<std::vector<std::string>>;

// Class object that is registered with the table, so that the table can create cells of the test's
// own type when it has none to reuse.
class CountingCellClass : public TableViewCellClass {
 public:
  static const CountingCellClass& shared() {
    // One instance for the whole run, so references to it handed to tables do not dangle.
    static const CountingCellClass metadata;
    return metadata;
  }
  std::string_view name() const override { return "CountingCell"; }
  const ViewClass* superclass() const override { return &TableViewCellClass::shared(); }
  // Defined further down, because creating the cell needs its complete type.
  std::shared_ptr<TableViewCell> makeCell(TableViewCellStyle style,
                                          std::string reuseIdentifier) const override;
};

class CountingCell : public TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  const ViewClass& metadata() const override { return CountingCellClass::shared(); }
  void prepareForReuse() override {
    // The base class clears its own state first. Blanking the text afterwards means a reused cell
    // that is not filled again shows up as a wrong text.
    TableViewCell::prepareForReuse();
    ++prepared;
    textLabel()->setText("");
  }
  // Keeps the states in order, so the editing test can check both the number of transitions and
  // the last one.
  void willTransitionToState(std::uint32_t state) override { transitions.push_back(state); }
  int prepared = 0;
  std::vector<std::uint32_t> transitions;
};

std::shared_ptr<TableViewCell> CountingCellClass::makeCell(TableViewCellStyle style,
                                                           std::string reuseIdentifier) const {
  return View::make<CountingCell>({0, 0, 320, 44}, style, std::move(reuseIdentifier));
}

// Rows from a model of strings, one cell class, optional titles, index and editing.
class ModelSource : public TableViewDataSource, public TableViewDelegate {
 public:
  std::int32_t numberOfRowsInSection(TableView& /*table*/, std::int32_t section) override {
    // The section is used as an index without a check, so the model must have a section for each
    // number the table asks about.
    return static_cast<std::int32_t>(model[static_cast<std::size_t>(section)].size());
  }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                       IndexPath indexPath) override {
    // This overload, given an index path, makes a new cell when none can be reused, so the result
    // is used without a null test. The one without a path returns null in that case.
    auto cell = table.dequeueReusableCellWithIdentifier("row", indexPath);
    cell->textLabel()->setText(at(indexPath));
    ++cellsAsked;
    return cell;
  }
  std::optional<std::int32_t> numberOfSectionsInTableView(TableView& /*table*/) override {
    return static_cast<std::int32_t>(model.size());
  }
  std::optional<std::string> titleForHeaderInSection(TableView& /*table*/,
                                                     std::int32_t section) override {
    // With no titles set there is no answer at all. Once titles are set there must be one per
    // section, and an empty string stands for a section without a title.
    if (headerTitles.empty()) return std::nullopt;
    return headerTitles[static_cast<std::size_t>(section)];
  }
  std::optional<bool> canEditRowAtIndexPath(TableView& /*table*/, IndexPath indexPath) override {
    // The first row of each section cannot be edited, which gives the editing test both kinds of
    // row side by side.
    return indexPath.row != 0;
  }
  std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(
      TableView& /*table*/) override {
    if (indexTitles.empty()) return std::nullopt;
    return indexTitles;
  }
  std::optional<std::int32_t> sectionForSectionIndexTitle(TableView& /*table*/,
                                                          const std::string& title,
                                                          std::int32_t /*index*/) override {
    askedTitles.push_back(title);
    // Letters map to section numbers, so "B" gives 1. "?" gives -1, the answer that asks the table
    // not to scroll.
    return title == "?" ? -1 : static_cast<std::int32_t>(title[0] - 'A');
  }
  bool commitEditingStyle(TableView& table, TableViewCellEditingStyle style,
                          IndexPath indexPath) override {
    if (style != TableViewCellEditingStyle::Delete) return false;
    auto& rows = model[static_cast<std::size_t>(indexPath.section)];
    // The model loses the row before the table is told, because the table compares its new count
    // with what the data source answers.
    rows.erase(rows.begin() + indexPath.row);
    table.deleteRowsAtIndexPaths({indexPath}, TableViewRowAnimation::Fade);
    return true;
  }

  bool willDisplayCell(TableView& /*table*/, TableViewCell& /*cell*/,
                       IndexPath /*indexPath*/) override {
    ++displayed;
    return true;
  }
  bool didSelectRowAtIndexPath(TableView& /*table*/, IndexPath indexPath) override {
    selected.push_back(indexPath);
    return true;
  }
  bool scrollViewDidScroll(ScrollView& scrollView) override {
    // Starts at 0, so it becomes negative only if the table is pulled past its top. It keeps the
    // extreme even after the table has sprung back.
    lowestOffset = std::min(lowestOffset, scrollView.contentOffset().y);
    return true;
  }
  bool accessoryButtonTappedForRowWithIndexPath(TableView& /*table*/,
                                                IndexPath indexPath) override {
    accessoryTaps.push_back(indexPath);
    return true;
  }

  // Both indices must exist in the model; nothing is checked here.
  const std::string& at(IndexPath path) const {
    return model[static_cast<std::size_t>(path.section)][static_cast<std::size_t>(path.row)];
  }

  // Public and changed directly by the tests, which must then tell the table through an update or
  // a reload.
  Model model;
  std::vector<std::string> headerTitles;
  std::vector<std::string> indexTitles;
  std::vector<std::string> askedTitles;
  std::vector<IndexPath> selected;
  std::vector<IndexPath> accessoryTaps;
  float lowestOffset = 0;
  int cellsAsked = 0;
  int displayed = 0;
};

// {'a', 2} gives a section with "a0" and "a1". With a different letter for each section the texts
// are unique, which the lookups by text rely on.
Model makeModel(const std::vector<std::pair<char, int>>& sections) {
  Model model;
  for (const auto& [letter, count] : sections) {
    auto& rows = model.emplace_back();
    for (int i = 0; i < count; ++i) rows.push_back(std::string(1, letter) + std::to_string(i));
  }
  return model;
}

// A plain 320 × 480 table of 44-pt rows without headers, in a phone window.
class TableViewTest : public ::testing::Test {
 protected:
  TableViewTest() {
    window->makeKeyAndVisible();
    window->addSubview(table);
    // The cell class is registered before the first layout, since laying out asks the source for
    // cells and the source dequeues "row".
    table->registerClass(CountingCellClass::shared(), "row");
    source->model = makeModel({{'a', 6}, {'b', 6}, {'c', 10}});
    table->setDataSource(source);
    table->setDelegate(source);
    table->layoutIfNeeded();
  }

  // One second is enough for the update animations here to finish. The layout afterwards places
  // the cells for the final offset.
  void settle() {
    RunLoop::main().runFor(1);
    table->layoutIfNeeded();
  }

  // The visible cells show exactly the model's rows that lie in the bounds, in order, and no
  // other cell is left in the table.
  void expectShowsModel() {
    // Works out the visible rows independently of the table, for rows of 44 points without any
    // headers. With bounds from 0 to 480 it expects rows 0 to 10: row 10 starts at 440, row 11
    // only at 484.
    const Rect b = table->bounds();
    std::vector<IndexPath> expected;
    float y = 0;
    for (std::size_t s = 0; s < source->model.size(); ++s) {
      ASSERT_EQ(table->numberOfRowsInSection(static_cast<std::int32_t>(s)),
                static_cast<std::int32_t>(source->model[s].size()));
      for (std::size_t r = 0; r < source->model[s].size(); ++r, y += 44) {
        // Both comparisons are strict, so a row that merely touches an edge of the bounds is not
        // expected.
        if (y < b.maxY() && y + 44 > b.minY()) {
          expected.push_back(
              IndexPath::forRow(static_cast<std::int32_t>(r), static_cast<std::int32_t>(s)));
        }
      }
    }
    // Stops the helper on a mismatch, so the loop below asks only for cells of rows that the table
    // itself calls visible.
    ASSERT_EQ(table->indexPathsForVisibleRows(), expected);
    for (const auto& path : expected) {
      const auto cell = table->cellForRowAtIndexPath(path);
      EXPECT_EQ(cell->textLabel()->text(), source->at(path)) << path.description();
      EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(path));
      // A cell that faded in must have arrived at full alpha.
      EXPECT_FLOAT_EQ(cell->alpha(), 1);
    }
    // Looks at the real subviews instead of the table's list of visible cells, which would not
    // reveal a deleted row's cell that stayed behind after its animation.
    const auto cells = std::count_if(
        table->subviews().begin(), table->subviews().end(),
        [](const auto& view) { return dynamic_cast<TableViewCell*>(view.get()) != nullptr; });
    EXPECT_EQ(static_cast<std::size_t>(cells), expected.size()) << "no cell left behind";
  }

  // Maps text to the cell's address, so that two snapshots tell whether a row kept its cell. Two
  // visible rows with the same text would overwrite each other here.
  std::map<std::string, TableViewCell*> cellsByText() const {
    std::map<std::string, TableViewCell*> cells;
    for (const auto& cell : table->visibleCells()) cells[cell->textLabel()->text()] = cell.get();
    return cells;
  }

  // Members are built in this order and destroyed in reverse, so the clock and the text engine are
  // in place before the window and table are made and outlast them.
  ScopedManualClock clock;
  ScopedTextEngine engine{std::make_shared<FakeTextEngine>()};
  std::shared_ptr<Window> window = Window::make();
  std::shared_ptr<TableView> table = View::make<TableView>({0, 0, 320, 480});
  std::shared_ptr<ModelSource> source = std::make_shared<ModelSource>();
};

// One change to model and table together. The offset is applied before the change, and the steps
// run in sequence on the same table, so each one starts from the model that the previous one left.
struct UpdateStep {
  const char* name;
  float offset;
  std::function<void(Model&, TableView&)> change;
  // Rows whose cells are made anew (reloaded), by their text after the step.
  std::set<std::string> renewed;
};

// Changes the model only; the step has to tell the table itself.
void erase(Model& model, IndexPath path) {
  auto& rows = model[static_cast<std::size_t>(path.section)];
  rows.erase(rows.begin() + path.row);
}

void insert(Model& model, IndexPath path, std::string text) {
  auto& rows = model[static_cast<std::size_t>(path.section)];
  rows.insert(rows.begin() + path.row, std::move(text));
}

TEST_F(TableViewTest, BatchUpdatesKeepTheVisibleRowsInStepWithTheModel) {
  const auto F = TableViewRowAnimation::Fade;
  const std::vector<UpdateStep> steps = {
      {"insert rows in two sections",
       0,
       [&](Model& m, TableView& t) {
         // Sections are now n1, a0 to a5, then b0, b1, b2, n2, b3 to b5, then the c rows.
         insert(m, {0, 0}, "n1");
         insert(m, {1, 3}, "n2");
         t.insertRowsAtIndexPaths({{0, 0}, {1, 3}}, F);
       },
       {}},
      {"insertions name new rows, deletions old ones, in any order",
       0,
       [&](Model& m, TableView& t) {
         t.beginUpdates();
         insert(m, {0, 0}, "n3");  // after deleting old a1 (row 2 before the change)
         // The model is changed one call after another, so n3 has already pushed a1 from row 2 to
         // row 3. The table is told row 2, its place before the batch.
         erase(m, {0, 3});
         erase(m, {1, 0});
         // Insertion is announced before deletion although the numbers refer to different states,
         // which shows that the order of calls within a batch does not matter.
         t.insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Right);
         t.deleteRowsAtIndexPaths({{0, 2}, {1, 0}}, TableViewRowAnimation::Left);
         t.endUpdates();
       },
       {}},
      {"move a row into another section",
       100,
       [&](Model& m, TableView& t) {
         // The moved row is a0. It goes from the third row of the table to the thirteenth, which
         // is in view both before and after at offset 100, so its cell can be compared.
         const std::string moved = m[0][2];
         erase(m, {0, 2});
         insert(m, {2, 0}, moved);
         t.moveRowAtIndexPath({0, 2}, {2, 0});
       },
       {}},
      {"delete a section and insert one before it",
       100,
       [&](Model& m, TableView& t) {
         t.beginUpdates();
         m.erase(m.begin() + 1);
         m.insert(m.begin(), std::vector<std::string>{"d0", "d1"});
         // Section 1 is counted in the old order and section 0 below in the new one, just as with
         // rows.
         t.deleteSections({1}, F);
         t.insertSections({0}, TableViewRowAnimation::Top);
         t.endUpdates();
       },
       {}},
      {"reload a changed row and an unchanged one",
       0,
       [&](Model& m, TableView& t) {
         m[1][1] = "renamed";
         // The second row keeps its text "a2", which makes it the real proof of the reload:
         // "renamed" was not on screen before, so its cell has nothing to be compared with.
         t.reloadRowsAtIndexPaths({{1, 1}, {1, 2}}, F);
       },
       {"renamed", "a2"}},
      {"move a section to the front",
       300,
       [&](Model& m, TableView& t) {
         // Rotating by one brings the last section to the front and keeps the others in order,
         // which is what moving section 2 to 0 must do in the table.
         std::rotate(m.begin(), m.end() - 1, m.end());
         t.moveSection(2, 0);
       },
       {}},
      {"nested batches apply once, at the outermost end",
       0,
       [&](Model& m, TableView& t) {
         t.beginUpdates();
         t.beginUpdates();
         insert(m, {1, 0}, "n4");
         t.insertRowsAtIndexPaths({{1, 0}}, F);
         t.endUpdates();
         // The inner end must not apply anything yet: the model already has the new row, while the
         // table still answers with one row fewer.
         EXPECT_EQ(t.numberOfRowsInSection(1), static_cast<std::int32_t>(m[1].size()) - 1);
         erase(m, {0, 0});
         t.deleteRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::None);
         t.endUpdates();
       },
       {}},
      {"reload a whole section without animation",
       0,
       [&](Model& m, TableView& t) {
         m[0] = {"r0", "r1", "r2"};
         // The new content also has a different number of rows, so a reload must take the count
         // anew and not just refresh the cells.
         t.reloadSections({0}, TableViewRowAnimation::None);
       },
       {"r0", "r1", "r2"}},
      {"delete everything from the scrolled end",
       40,
       [&](Model& m, TableView& t) {
         // Read before the model is cleared, because deletions name the sections that the table
         // still has.
         const auto count = static_cast<std::int32_t>(m.size());
         m.clear();
         std::set<std::int32_t> all;
         for (std::int32_t i = 0; i < count; ++i) all.insert(i);
         // Only 12 rows, 528 points, are left by now, so offset 40 is close to the largest one,
         // 48. Afterwards nothing remains and the table must show no cell.
         t.deleteSections(all, F);
       },
       {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    table->setContentOffset({0, step.offset});
    table->layoutIfNeeded();
    // Taken after the layout, so it holds the cells for this step's own offset.
    const auto before = cellsByText();
    step.change(source->model, *table);
    settle();
    expectShowsModel();
    for (const auto& [text, cell] : cellsByText()) {
      const auto old = before.find(text);
      // Rows that were not on screen before have no earlier cell to compare.
      if (old == before.end()) continue;
      // A row that stayed in view keeps the very same cell unless the step reloads it, and a
      // reloaded row must have another one.
      EXPECT_EQ(old->second == cell, !step.renewed.contains(text)) << text;
    }
  }
}

TEST_F(TableViewTest, UpdatesThatDoNotMatchTheDataSourceAreProgrammingErrors) {
  // The model stays as it was, so the counts cannot match: 6 rows where 7 are due. Each statement
  // runs in a child process, so the table here is unchanged for the next check.
  EXPECT_DEATH(table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::None),
               "number of rows does not add up");
  EXPECT_DEATH(table->deleteSections({0}, TableViewRowAnimation::None),
               "number of sections does not add up");
  // Valid rows are 0 to 5, so row 6 is the first one out of range.
  EXPECT_DEATH(table->deleteRowsAtIndexPaths({{0, 6}}, TableViewRowAnimation::None),
               "out of range");
}

TEST_F(TableViewTest, CellsLeavingTheScreenAreReusedAndPreparedFirst) {
  std::set<TableViewCell*> made;
  for (const auto& cell : table->visibleCells()) made.insert(cell.get());
  EXPECT_EQ(made.size(), 11u);
  // Null shows that no cell is waiting for reuse while all of them are on screen.
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("row"), nullptr) << "nothing left yet";
  table->selectRowAtIndexPath(IndexPath{0, 1}, false, TableViewScrollPosition::None);

  for (float offset = 100; offset <= 500; offset += 100) {
    table->setContentOffset({0, offset});
    table->layoutIfNeeded();
    for (const auto& cell : table->visibleCells()) made.insert(cell.get());
  }
  // Up to 12 rows show at once, for example rows 2 to 13 at offset 100. The limit of 13 leaves one
  // cell to spare.
  EXPECT_LE(made.size(), 13u) << "cells are reused, not made per row";
  int prepared = 0;
  for (const auto& cell : table->visibleCells()) {
    // Holds because the registered class makes cells of this type only.
    const auto& counting = static_cast<const CountingCell&>(*cell);
    prepared += counting.prepared;
    EXPECT_FALSE(cell->isSelected()) << "the selection stays with its row";
  }
  EXPECT_GT(prepared, 0);
  expectShowsModel();

  table->setContentOffset({0, 0});
  table->layoutIfNeeded();
  // The selection is kept by index path, so the row is selected again when it returns, whichever
  // cell it gets.
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
}

// A list scrolled a little in landscape shows from its top once it fits upright; rows that arrive
// long after the turn leave it there.
TEST_F(TableViewTest, RowsArrivingLongAfterATurnLeaveTheListWhereItShows) {
  source->model = makeModel({{'a', 9}});
  table->reloadData();
  table->setFrame({0, 0, 568, 260});
  // Nine rows are 396 points high, so in a height of 260 the offset may go up to 136 and 100 is
  // valid.
  table->setContentOffset({0, 100});
  // Now the rows fit as a whole and the offset has to return to 0.
  table->setFrame({0, 0, 320, 502});
  table->setFrame({0, 0, 320, 480});
  window->layoutIfNeeded();
  ASSERT_EQ(table->contentOffset(), (Point{0, 0}));
  RunLoop::main().runFor(120);
  // Thirty rows are 1320 points high, so offset 100 would be possible again. The table must not go
  // back to it.
  source->model = makeModel({{'a', 30}});
  table->reloadData();
  settle();
  EXPECT_EQ(table->contentOffset(), (Point{0, 0})) << table->contentOffset().description();
  expectShowsModel();
}

// Where a row's cell shows on the table, also while an update animates it: top edge of the
// table's visible area = 0.
float shownTop(const TableView& table, const TableViewCell& cell) {
  // Uses the presentation state, the values shown on screen, since the cell's own frame already
  // holds the animation's end. A position of 66 with height 44 and anchor 0.5 gives a top edge of
  // 44, from which the scroll offset is taken off.
  const LayerState state = cell.layer().presentation();
  return state.position.y - state.bounds.height() * state.anchorPoint.y - table.bounds().minY();
}

// Keyed by text and not by index path, because an update changes the paths of rows that stay.
std::map<std::string, float> shownTops(const TableView& table) {
  std::map<std::string, float> tops;
  for (const auto& cell : table.visibleCells())
    tops[cell->textLabel()->text()] = shownTop(table, *cell);
  return tops;
}

// Rows in view stay where they show when rows before them come or go while the list is scrolled,
// through the update's animation and after; at the top of the list a row that arrives first comes
// into view; a row in view that goes is closed up from below, and one that arrives in view pushes
// the rows below it down.
TEST_F(TableViewTest, RowsInViewStayWhereTheyShowWhenRowsBeforeThemComeOrGo) {
  const auto F = TableViewRowAnimation::Fade;
  struct Case {
    const char* name;
    float offset;
    std::function<void(Model&, TableView&)> change;
    float expectedOffset;
    // Where rows show once the update is over; with none given, every row shown before stays.
    std::map<std::string, float> shown;
  };
  // The a rows take 0 to 264, the b rows 264 to 528 and the c rows 528 to 968. At offset 300 the
  // first row in view is therefore b0, with its last 8 points showing.
  const std::vector<Case> cases = {
      {"rows arrive before the first row in view",
       300,
       [&](Model& m, TableView& t) {
         insert(m, {0, 2}, "n1");
         // Row 0 of the second section still comes before b0, so both new rows lie above the view
         // and the offset grows by 2 × 44 to 388.
         insert(m, {1, 0}, "n2");
         t.insertRowsAtIndexPaths({{0, 2}, {1, 0}}, TableViewRowAnimation::Automatic);
       },
       388,
       {}},
      {"rows before the rows in view go",
       300,
       [&](Model& m, TableView& t) {
         // Erased from the higher row to the lower, so the first erase does not shift the second.
         // The table takes the old numbers in any order.
         erase(m, {0, 1});
         erase(m, {0, 0});
         t.deleteRowsAtIndexPaths({{0, 0}, {0, 1}}, F);
       },
       212,
       {}},
      {"a row arrives above the rows of the scrolled end",
       488,
       [&](Model& m, TableView& t) {
         // The offset 488 is the largest for 22 rows, 968 - 480. With the new row the limit is
         // 532, so the place can be kept even at the very end.
         insert(m, {0, 0}, "n1");
         t.insertRowsAtIndexPaths({{0, 0}}, F);
       },
       532,
       {}},
      {"a row arrives first at the top of the list",
       0,
       [&](Model& m, TableView& t) {
         // At offset 0 the place is not kept: the new row would otherwise arrive out of sight
         // above the top.
         insert(m, {0, 0}, "n1");
         t.insertRowsAtIndexPaths({{0, 0}}, F);
       },
       0,
       {{"n1", 0}, {"a0", 44}, {"a1", 88}}},
      {"the first row in view goes",
       308,
       [&](Model& m, TableView& t) {
         // Row b1 starts exactly at 308, so it is in view as a whole. The offset stays and b2
         // moves up into its place.
         erase(m, {1, 1});
         t.deleteRowsAtIndexPaths({{1, 1}}, F);
       },
       308,
       {{"b2", 0}, {"b3", 44}}},
      {"a row half in view at the top goes",
       330,
       [&](Model& m, TableView& t) {
         // Row b1 covers 308 to 352 and is cut in half by the top edge. The offset goes back to
         // 308, where b1 began, so that b2 shows in full.
         erase(m, {1, 1});
         t.deleteRowsAtIndexPaths({{1, 1}}, F);
       },
       308,
       {{"b2", 0}, {"b3", 44}}},
      {"a row arrives in view",
       300,
       [&](Model& m, TableView& t) {
         // Row b2 starts at 352 and shows at 352 - 300 = 52. The new row follows at 96 and pushes
         // b3 to 140.
         insert(m, {1, 3}, "n1");
         t.insertRowsAtIndexPaths({{1, 3}}, F);
       },
       300,
       {{"b2", 52}, {"n1", 96}, {"b3", 140}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike the batch test, each case starts from a fresh model, so the cases do not depend on
    // each other.
    source->model = makeModel({{'a', 6}, {'b', 6}, {'c', 10}});
    table->reloadData();
    table->setContentOffset({0, c.offset});
    table->layoutIfNeeded();
    const auto before = shownTops(*table);
    c.change(source->model, *table);
    // Checked before the run loop runs, so the offset must change together with the update and not
    // by an animation.
    EXPECT_EQ(table->contentOffset(), (Point{0, c.expectedOffset}));
    const auto expectShown = [&](const char* when) {
      const auto now = shownTops(*table);
      const auto& expected = c.shown.empty() ? before : c.shown;
      for (const auto& [text, top] : expected) {
        const auto found = now.find(text);
        if (found == now.end()) continue;  // left the view
        EXPECT_FLOAT_EQ(found->second, top) << text << " " << when;
      }
    };
    // Only the cases where nothing may move are checked halfway; in the others the rows are on
    // their way at that moment.
    if (c.shown.empty()) {
      RunLoop::main().runFor(TableView::kUpdateAnimationDuration / 2);
      table->layoutIfNeeded();
      expectShown("while the update animates");
    }
    settle();
    expectShown("after the update");
    expectShowsModel();
  }
}

// Adds a pan recognizer to the window, which competes with the table's own scrolling for the same
// touches.
class PanThroughTableTest : public TableViewTest {
 protected:
  PanThroughTableTest() {
    sidePan->addAction([this](GestureRecognizer& r) {
      // Counts only the start, so one drag counts once however many moves it has.
      if (r.state() == GestureRecognizerState::Began) ++sidePans;
    });
    window->addGestureRecognizer(sidePan);
  }

  // Moves in eight equal steps, one per sixtieth of a second, so that the recognizers see a real
  // speed. The rest keeps the finger still before the first move, and the five seconds at the end
  // let a glide or a spring back finish.
  void drag(Point from, Point to, double rest = 0) {
    window->sendTouch(1, TouchPhase::Began, from);
    RunLoop::main().runFor(rest);
    for (int i = 1; i <= 8; ++i) {
      RunLoop::main().runFor(1.0 / 60);
      const float t = static_cast<float>(i) / 8;
      window->sendTouch(1, TouchPhase::Moved,
                        {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    window->sendTouch(1, TouchPhase::Ended, to);
    RunLoop::main().runFor(5);
  }

  std::shared_ptr<PanGestureRecognizer> sidePan = std::make_shared<PanGestureRecognizer>();
  int sidePans = 0;
};

TEST_F(PanThroughTableTest, TheTableClaimsVerticalPansAndLeavesSidewaysOnes) {
  // 200 points up and only 5 sideways, so the table should win.
  drag({100, 300}, {105, 100});
  EXPECT_EQ(sidePans, 0);
  EXPECT_GT(table->contentOffset().y, 150) << "the table scrolled";
  EXPECT_TRUE(source->selected.empty());

  const Point offset = table->contentOffset();
  // 200 points sideways and 10 up: the small vertical part must not move the table at all.
  drag({100, 300}, {300, 290});
  EXPECT_EQ(sidePans, 1) << "the side pan took it";
  EXPECT_EQ(table->contentOffset(), offset);
  EXPECT_TRUE(source->selected.empty());

  // A finger that rests highlights its row; the drag that follows takes the highlight away.
  window->sendTouch(1, TouchPhase::Began, {100, 22});
  // The highlight comes only after a delay, so the finger has to rest before it can be checked.
  RunLoop::main().runFor(0.2);
  // The drag above left the table scrolled, so the row under the finger is looked up. A null view
  // stands for window coordinates.
  const auto path = table->indexPathForRowAtPoint(table->convertPointFromView({100, 22}, nullptr));
  ASSERT_TRUE(path);
  const auto rested = table->cellForRowAtIndexPath(*path);
  EXPECT_TRUE(rested->isHighlighted());
  window->sendTouch(1, TouchPhase::Moved, {100, 80});
  EXPECT_FALSE(rested->isHighlighted());
  window->sendTouch(1, TouchPhase::Ended, {100, 80});
  RunLoop::main().runFor(5);
  EXPECT_TRUE(source->selected.empty());

  // A tap selects.
  const auto tapped =
      table->indexPathForRowAtPoint(table->convertPointFromView({100, 22}, nullptr));
  // The row is looked up again because the last drag may have scrolled the table.
  ASSERT_TRUE(tapped);
  window->sendTouch(1, TouchPhase::Began, {100, 22});
  // No time passes between touch down and lift, so a tap must select even before the highlight
  // delay is over.
  window->sendTouch(1, TouchPhase::Ended, {100, 22});
  EXPECT_EQ(source->selected, (std::vector<IndexPath>{*tapped}));
  EXPECT_TRUE(table->cellForRowAtIndexPath(*tapped)->isSelected());
  EXPECT_EQ(table->indexPathForSelectedRow(), tapped);
}

TEST_F(PanThroughTableTest, TheDetailButtonReportsItsRowAndDragsFromItScroll) {
  // Set directly on the visible cell and not by the data source, so it lasts only as long as the
  // row keeps this cell.
  table->cellForRowAtIndexPath({0, 2})->setAccessoryType(
      TableViewCellAccessoryType::DetailDisclosureButton);
  table->layoutIfNeeded();
  // The middle of the button, at the right edge of row 2, which covers y 88 to 132.
  const Point button{320 - TableViewCell::kDetailButtonWidth / 2, 2 * 44 + 22};
  window->sendTouch(1, TouchPhase::Began, button);
  window->sendTouch(1, TouchPhase::Ended, button);
  EXPECT_EQ(source->accessoryTaps, (std::vector<IndexPath>{{0, 2}}));
  EXPECT_TRUE(source->selected.empty()) << "the button is not the row";

  drag(button, {button.x, button.y + 150}, 0.2);  // the button has the touch before the drag
  // Still one tap, so the drag took the touch away from the button although the finger was lifted
  // after starting on it.
  EXPECT_EQ(source->accessoryTaps.size(), 1u);
  // The lowest offset is used because the table has sprung back by the time the drag helper
  // returns.
  EXPECT_LT(source->lowestOffset, -50) << "pulled down past the top";
}

// Rows that arrive before the rows in view while a finger drags the list, or while it glides
// after one, leave the content under the finger and the glide's end where they were.
TEST_F(PanThroughTableTest, RowsArrivingBeforeTheRowsInViewDuringADragOrAGlideKeepThePlace) {
  const auto insertFirst = [&] {
    // The row count makes the name unique, "n6" for the first section of six rows.
    insert(source->model, {0, 0}, "n" + std::to_string(source->model[0].size()));
    table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Automatic);
  };
  table->setContentOffset({0, 200});
  window->sendTouch(1, TouchPhase::Began, {160, 400});
  for (int step = 1; step <= 8; ++step) {
    RunLoop::main().runFor(1.0 / 60);
    window->sendTouch(1, TouchPhase::Moved, {160, 400 - 10.f * static_cast<float>(step)});
  }
  // Read back instead of computed, so the checks below do not depend on how far the finger must
  // move before scrolling begins.
  const float dragged = table->contentOffset().y;
  ASSERT_GT(dragged, 200);
  const auto under =
      table->indexPathForRowAtPoint(table->convertPointFromView({160, 320}, nullptr));
  ASSERT_TRUE(under);
  // Remembered by text, since the row's index path changes when another row arrives before it.
  const std::string row = source->at(*under);
  insertFirst();
  // The offset grows by one row height, so the content under the finger does not move.
  EXPECT_FLOAT_EQ(table->contentOffset().y, dragged + 44);
  RunLoop::main().runFor(1.0 / 60);
  window->sendTouch(1, TouchPhase::Moved, {160, 310});
  // The next move of 10 points adds just 10. Measuring from the offset at the start of the drag
  // would lose the 44.
  EXPECT_FLOAT_EQ(table->contentOffset().y, dragged + 44 + 10);
  const auto still =
      table->indexPathForRowAtPoint(table->convertPointFromView({160, 310}, nullptr));
  ASSERT_TRUE(still);
  EXPECT_EQ(source->at(*still), row) << "the finger keeps its row";
  window->sendTouch(1, TouchPhase::Ended, {160, 310});
  settle();

  // The same fling twice from the same place, the second with a row arriving as it glides.
  std::vector<float> ends;
  for (const bool arrives : {false, true}) {
    // Model and offset are reset so that both rounds start alike and differ only in the row that
    // arrives.
    source->model = makeModel({{'a', 6}, {'b', 6}, {'c', 10}});
    table->reloadData();
    table->setContentOffset({0, 0});
    table->layoutIfNeeded();
    window->sendTouch(1, TouchPhase::Began, {160, 400});
    for (int step = 1; step <= 4; ++step) {
      RunLoop::main().runFor(1.0 / 60);
      window->sendTouch(1, TouchPhase::Moved, {160, 400 - 10.f * static_cast<float>(step)});
    }
    window->sendTouch(1, TouchPhase::Ended, {160, 360});
    RunLoop::main().runFor(0.1);
    // Makes sure the row really arrives during the glide and not after it.
    ASSERT_TRUE(table->isDecelerating());
    if (arrives) insertFirst();
    RunLoop::main().runFor(5);
    ends.push_back(table->contentOffset().y);
  }
  // The list can scroll to 488. Ending before 400 means that friction stops the glide and not the
  // end of the list.
  EXPECT_LT(ends[0], 400) << "the glide ends before the end of the list";
  // Both glides cover the same content, so the second ends exactly one row height further.
  EXPECT_FLOAT_EQ(ends[1], ends[0] + 44);
}

TEST_F(TableViewTest, GeometryOfHeadersRowsAndFooters) {
  source->model = makeModel({{'a', 2}, {'b', 0}, {'c', 3}});
  // The middle section has an empty title and no rows, so in the plain style it has no height at
  // all.
  source->headerTitles = {"A", "", "C"};
  auto header = View::make({0, 0, 10, 30});
  table->setTableHeaderView(header);
  table->reloadData();
  table->layoutIfNeeded();

  struct Case {
    TableViewStyle style;
    std::vector<Rect> sections;
    Rect row;
  };
  // Plain: titled headers 22 high, untitled and footers none. Grouped: every header and footer
  // 10 high, a titled header 22.
  const Case cases[] = {
      {TableViewStyle::Plain,
       {{0, 30, 320, 110}, {0, 140, 320, 0}, {0, 140, 320, 154}},
       {0, 162 + 44, 320, 44}},
      {TableViewStyle::Grouped,
       {{0, 30, 320, 120}, {0, 150, 320, 20}, {0, 170, 320, 164}},
       {0, 192 + 44, 320, 44}},
  };
  for (const auto& c : cases) {
    auto styled = View::make<TableView>({0, 0, 320, 480}, c.style);
    window->addSubview(styled);
    styled->registerClass(CountingCellClass::shared(), "row");
    styled->setDataSource(source);
    // Each table gets a header view of its own, since a view can have only one superview. It is
    // made 10 wide and must be stretched to the table's width.
    styled->setTableHeaderView(View::make({0, 0, 10, 30}));
    styled->layoutIfNeeded();
    EXPECT_EQ(styled->tableHeaderView()->frame(), (Rect{0, 0, 320, 30}));
    for (std::int32_t s = 0; s < 3; ++s) {
      EXPECT_EQ(styled->rectForSection(s), c.sections[static_cast<std::size_t>(s)]) << s;
    }
    EXPECT_EQ(styled->rectForRowAtIndexPath({2, 1}), c.row);
    EXPECT_EQ(styled->indexPathForRowAtPoint({5, c.row.midY()}), (IndexPath{2, 1}));
    // One point below the section's top lies in its 22-point header.
    EXPECT_EQ(styled->indexPathForRowAtPoint({5, c.sections[2].minY() + 1}), std::nullopt)
        << "a header is no row";
    // The rectangle begins one point above the row and ends one point below it, so it just reaches
    // both neighbours.
    EXPECT_EQ(styled->indexPathsForRowsInRect({0, c.row.minY() - 1, 10, 46}),
              (std::vector<IndexPath>{{2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(styled->contentSize().height, c.sections[2].maxY());
    styled->removeFromSuperview();
  }
}

// Heights that wrap text depend on the width: section headers here take 3200 / width.
class WrappingHeaderSource : public ModelSource {
 public:
  std::optional<float> heightForHeaderInSection(TableView& table, std::int32_t) override {
    // Width 320 gives 10 and width 400 gives 8, so a height kept from the old width shows at once
    // in the positions below.
    return 3200 / table.bounds().width();
  }
};

// A turned table measures its heights anew, and a table header view set again with a new
// height moves the sections below it.
TEST_F(TableViewTest, NewWidthsAndHeaderHeightsMoveTheSections) {
  const auto wrapping = std::make_shared<WrappingHeaderSource>();
  wrapping->model = makeModel({{'a', 2}, {'b', 2}});
  // Replaces the fixture's source as both data source and delegate. The local pointer keeps the
  // new one alive for the test.
  table->setDataSource(wrapping);
  table->setDelegate(wrapping);
  const auto header = View::make({0, 0, 320, 30});
  table->setTableHeaderView(header);
  table->layoutIfNeeded();
  // For width 320 and a table header of 30, a section is 10 + 88 = 98 high. The second section's
  // header is then at 128, its row 1 at 128 + 10 + 44 = 182, and the content is 226 high.
  const auto expectLayout = [&](float width, float headerHeight) {
    const float sectionHeader = 3200 / width;
    const float section = sectionHeader + 2 * 44;
    EXPECT_EQ(table->rectForHeaderInSection(1),
              (Rect{0, headerHeight + section, width, sectionHeader}));
    const Rect row{0, headerHeight + section + sectionHeader + 44, width, 44};
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}), row);
    // The cell is checked besides the computed rectangle, because the numbers could be right while
    // the cells still stand in their old places.
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1})->frame(), row);
    EXPECT_EQ(table->contentSize(), (Size{width, headerHeight + 2 * section}));
    EXPECT_EQ(header->frame(), (Rect{0, 0, width, headerHeight}));
  };
  expectLayout(320, 30);
  table->setFrame({0, 0, 400, 480});
  table->layoutIfNeeded();
  // Section headers are now 8 high, so row 1 of the second section moves up from 182 to 178.
  expectLayout(400, 30);

  // The header grows and is set again.
  header->setFrame({0, 0, 400, 50});
  table->setTableHeaderView(header);
  table->layoutIfNeeded();
  expectLayout(400, 50);
  // Setting the same view a second time must not leave it detached, as could happen if the old
  // header were removed after the new one is added.
  EXPECT_EQ(header->superview(), table);
}

TEST_F(TableViewTest, ProgrammaticSelectionScrollsTheRowToTheAskedPosition) {
  // The fixture's first layout already counted cells, so the counter starts again here.
  source->displayed = 0;
  table->selectRowAtIndexPath(IndexPath{2, 2}, false, TableViewScrollPosition::Middle);
  const Rect row = table->rectForRowAtIndexPath({2, 2});
  // The row covers 616 to 660, so its middle, 638, less half the table's height gives 398, which
  // is below the largest offset, 488.
  EXPECT_FLOAT_EQ(table->contentOffset().y, row.midY() - 240);
  // The row was off screen, so its cell exists only after this layout.
  table->layoutIfNeeded();
  EXPECT_TRUE(table->cellForRowAtIndexPath({2, 2})->isSelected());
  EXPECT_TRUE(source->selected.empty()) << "programmatic selection tells nobody";
  EXPECT_GT(source->displayed, 0);

  table->deselectRowAtIndexPath({2, 2}, true);
  // The selection is gone at once, although the deselection is animated.
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
  EXPECT_FALSE(table->cellForRowAtIndexPath({2, 2})->isSelected());

  // The last row starts at 924, but the table can scroll only to 488, so the row cannot reach the
  // top.
  table->scrollToRowAtIndexPath({2, 9}, TableViewScrollPosition::Top, false);
  EXPECT_FLOAT_EQ(table->contentOffset().y, table->maximumContentOffset().y) << "clamped";
}

TEST_F(TableViewTest, EditingDeletesThroughTheConfirmationButton) {
  table->setEditing(true);
  // The cast relies on the registered class, which makes cells of this type.
  const auto first = std::static_pointer_cast<CountingCell>(table->cellForRowAtIndexPath({0, 0}));
  const auto second = std::static_pointer_cast<CountingCell>(table->cellForRowAtIndexPath({0, 1}));
  EXPECT_FALSE(first->isEditing()) << "the data source keeps row 0 from editing";
  EXPECT_TRUE(second->isEditing());
  // Exactly one transition: switching the table to editing must not tell the cell twice.
  EXPECT_EQ(second->transitions,
            (std::vector<std::uint32_t>{TableViewCellStateShowingEditControl}));
  EXPECT_FLOAT_EQ(second->contentView()->frame().minX(), TableViewCell::kEditControlWidth);

  const auto tap = [&](Point point) {
    window->sendTouch(1, TouchPhase::Began, point);
    window->sendTouch(1, TouchPhase::Ended, point);
    // Gives the confirmation button time to slide in before the next tap aims at it.
    RunLoop::main().runFor(1);
  };
  // The middle of the edit control in row 1, which covers y 44 to 88. The first tap only asks for
  // confirmation and deletes nothing.
  tap({TableViewCell::kEditControlWidth / 2, 44 + 22});
  EXPECT_TRUE(second->showingDeleteConfirmation());
  EXPECT_EQ(second->transitions.back(),
            TableViewCellStateShowingEditControl | TableViewCellStateShowingDeleteConfirmation);
  EXPECT_TRUE(source->selected.empty()) << "no selection while editing";

  // Hits the confirmation button at the right edge. The table then asks the source to commit the
  // deletion, and the source removes the row from the model and from the table.
  tap({320 - TableViewCell::kDeleteConfirmationWidth / 2, 44 + 22});
  settle();
  // Only a1 is gone, the row that was tapped.
  EXPECT_EQ(source->model[0], (std::vector<std::string>{"a0", "a2", "a3", "a4", "a5"}));
  expectShowsModel();

  table->setEditing(false);
  for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isEditing());
}

TEST_F(TableViewTest, SectionIndexTapsScrollToTheAnsweredSection) {
  source->model = makeModel({{'a', 10}, {'b', 10}, {'c', 10}});
  source->indexTitles = {"?", "A", "B", "C"};
  source->headerTitles = {"A", "B", "C"};  // the index stays above the header views
  table->reloadData();
  table->layoutIfNeeded();
  EXPECT_EQ(table->sectionIndexTitles(), source->indexTitles);

  const auto tapIndex = [&](int line) {
    const Point point{318, 8 + 16 * static_cast<float>(line)};
    window->sendTouch(1, TouchPhase::Began, point);
    window->sendTouch(1, TouchPhase::Ended, point);
    table->layoutIfNeeded();
  };
  tapIndex(2);
  EXPECT_EQ(source->askedTitles.back(), "B");
  // The section's top edge is its header, so the title comes into view with the rows: 22 + 10 × 44
  // = 462.
  EXPECT_FLOAT_EQ(table->contentOffset().y, table->rectForSection(1).minY());
  tapIndex(0);
  // Shows that the source was asked, so the unchanged offset below comes from its answer and not
  // from a tap that missed.
  EXPECT_EQ(source->askedTitles.back(), "?");
  EXPECT_FLOAT_EQ(table->contentOffset().y, table->rectForSection(1).minY())
      << "a negative answer leaves the scrolling to the data source";
  EXPECT_TRUE(source->selected.empty()) << "index taps select no row";
}

}  // namespace
}  // namespace platform
