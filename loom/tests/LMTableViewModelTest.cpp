/*
 * Checks how a flat array of titles, rows and footers becomes table sections, and how the
 * resulting model answers a table view. Plain tests render a model as strings with describe or
 * query it directly. Fixture tests put a model into a windowed table through show, then compare
 * what the table and the model report. The section index tests choose an index type first, because
 * title lookups read a map built from the headers at that point. The editing tests look at changes
 * from two sides: the index paths or section sets an edit returns, and user commits that the
 * delegate may refuse.
 */
#include "loom/LMTableViewModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "loom/LMCellFactory.h"
#include "loom/LMFormElement.h"
#include "loom/LMMutableTableViewModel.h"
#include "loom/LMTitleCellObject.h"
#include "loom/tests/LoomModelTestSupport.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/core/IndexedCollation.h"
#include "platform/core/Locale.h"
#include "platform/ui/TableView.h"

namespace {

using loomtest::describe;
using loomtest::row;
using platform::IndexPath;

std::shared_ptr<LMTitleCellObject> titled(const std::string& title) {
  return LMTitleCellObject::objectWithTitle(title);
}

// A string opens a section and a footer closes the current one, so the next row starts an untitled
// section. In the first case F ends A after x and y, z lands in a section of its own, and B is
// kept although it has no rows.
TEST(LMTableViewModelTest, CompilesSectionedArrays) {
  using Footer = LMTableViewModelFooter;
  // Expected sections use the "header|footer:row," form of describe, where "-" stands for a
  // missing title.
  struct Case {
    const char* name;
    LMSectionedArray array;
    std::vector<std::string> sections;
  };
  const std::vector<Case> cases = {
      {"titles, rows and footers",
       {"A", row("x"), row("y"), Footer::footerWithTitle("F"), row("z"), "B"},
       {"A|F:x,y,", "-|-:z,", "B|-:"}},
      {"leading rows", {row("x"), "A", row("y")}, {"-|-:x,", "A|-:y,"}},
      {"untitled footer skipped",
       {"A", row("x"), Footer::footerWithTitle(std::nullopt), row("y")},
       {"A|-:x,y,"}},
      {"leading string makes no empty section", {"A", "B", row("x")}, {"A|-:", "B|-:x,"}},
      {"footer right after a footer",
       {row("x"), Footer::footerWithTitle("F"), Footer::footerWithTitle("G")},
       {"-|F:x,", "-|G:"}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(LMTableViewModel(c.array, {})), c.sections) << c.name;
  }
  // A plain object list compiles differently from a sectioned array: even when empty it gives one
  // untitled section, while the empty sectioned array above gives none.
  EXPECT_EQ(describe(LMTableViewModel(std::vector<LMObjectPtr>{}, {})),
            std::vector<std::string>{"-|-:"});
}

TEST(LMTableViewModelTest, LooksUpObjectsAndElements) {
  const auto x = row("x");
  // Equal by name instead of by identity, so a separate object can stand for it in the reverse
  // lookup below.
  const auto twin = std::make_shared<loomtest::ValueRow>("v", 7);
  const auto element = LMFormElement::elementWithID(42);
  const LMTableViewModel model(LMSectionedArray{"A", x, "B", twin, element}, {});

  // forRow takes the row first and the section second, so this is the second row of B, the form
  // element.
  EXPECT_EQ(model.objectAtIndexPath(IndexPath::forRow(1, 1)), element);
  // One past the last row of B, one past the last section, then a negative row and a negative
  // section: a bad path must give null, not fail.
  for (const auto path : {IndexPath::forRow(2, 1), IndexPath::forRow(0, 2),
                          IndexPath::forRow(-1, 0), IndexPath::forRow(0, -1)}) {
    EXPECT_EQ(model.objectAtIndexPath(path), nullptr) << path.description();
  }
  EXPECT_EQ(model.objectAtIndexPath(std::nullopt), nullptr);

  EXPECT_EQ(model.indexPathForObject(x.get()), IndexPath::forRow(0, 0));
  // Carries the same hash as twin as well as the same name, as equal objects must if the lookup
  // hashes before it compares.
  const loomtest::ValueRow equal("v", 7);
  EXPECT_EQ(model.indexPathForObject(&equal), IndexPath::forRow(0, 1)) << "found by equality";
  // A plain Row keeps identity comparison, so a second row named "x" is not the one in the model.
  EXPECT_EQ(model.indexPathForObject(row("x").get()), std::nullopt);
  EXPECT_EQ(model.indexPathForObject(nullptr), std::nullopt);

  EXPECT_EQ(model.elementWithID(42), element);
  // 7 is the hash of twin and no element's ID, so nothing may be found.
  EXPECT_EQ(model.elementWithID(7), nullptr);
}

// Keeps a table inside a live window, plus a stock cell factory that the tests pass to their
// models as delegate.
class LMTableViewModelTableTest : public ::testing::Test {
 protected:
  LMTableViewModelTableTest() { ui.window->addSubview(table); }

  // Makes the model the data source, then reloads and lays out at once, so counts and cells can be
  // read without running the event loop.
  void show(const std::shared_ptr<LMTableViewModel>& shown) {
    table->setDataSource(shown);
    table->reloadData();
    table->layoutIfNeeded();
  }

  // Must stay the first member: members are constructed in order of declaration and destroyed in
  // reverse, so the environment exists before the table is made and outlives it.
  loomtest::UiFixture ui;
  std::shared_ptr<platform::TableView> table =
      platform::View::make<platform::TableView>({0, 0, 320, 480});
  std::shared_ptr<LMCellFactory> factory = std::make_shared<LMCellFactory>();
};

TEST_F(LMTableViewModelTableTest, AnswersTheTablesQuestions) {
  const auto model = std::make_shared<LMTableViewModel>(
      LMSectionedArray{"A", LMTitleCellObject::objectWithTitle("a0"),
                       LMTableViewModelFooter::footerWithTitle("end"), "B",
                       LMTitleCellObject::objectWithTitle("b0"),
                       LMTitleCellObject::objectWithTitle("b1")},
      factory);
  show(model);

  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 2);
  // Section 2 is one past the end; the model answers zero rows instead of failing.
  EXPECT_EQ(model->numberOfRowsInSection(*table, 2), 0);
  EXPECT_EQ(model->titleForHeaderInSection(*table, 1), "B");
  EXPECT_EQ(model->titleForFooterInSection(*table, 0), "end");
  // Titles are just as tolerant of a bad section, whether negative or past the end: they come back
  // as nullopt.
  EXPECT_EQ(model->titleForHeaderInSection(*table, -1), std::nullopt);
  EXPECT_EQ(model->titleForFooterInSection(*table, 2), std::nullopt);
  // The plain model refuses editing; the mutable model further down passes this question to its
  // delegate.
  EXPECT_EQ(model->canEditRowAtIndexPath(*table, IndexPath::forRow(0, 0)), false);
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(1, 1))->textLabel()->text(), "b1");

  // The block's cell wins; when it gives none the delegate makes one.
  const auto special = platform::View::make<platform::TableViewCell>(
      {0, 0, 320, 44}, platform::TableViewCellStyle::Default, "special");
  // Captures special by reference, so it must stay alive while the model can still call the block.
  // Row 0 gets it, and row 1 gets null, which sends the model on to the factory.
  model->setCreateCellBlock([&](platform::TableView&, IndexPath path, const LMObjectPtr&) {
    return path.row == 0 ? special : nullptr;
  });
  // Asks the model directly, since the table's cells were made by show before the block was set.
  EXPECT_EQ(model->cellForRowAtIndexPath(*table, IndexPath::forRow(0, 1)), special);
  EXPECT_EQ(model->cellForRowAtIndexPath(*table, IndexPath::forRow(1, 1))->textLabel()->text(),
            "b1");
}

// Four sections give five titles: the search entry, one initial for each non-empty header with
// repeats kept, and "#". The empty header adds no entry of its own.
TEST_F(LMTableViewModelTableTest, BuildsTheSectionIndexFromHeaderInitials) {
  auto model = std::make_shared<LMMutableTableViewModel>(
      LMSectionedArray{"Apple", titled("1"), "Avocado", titled("2"), "Banana", titled("3"), "",
                       titled("4")},
      factory);
  // Set before show, so that the table's own titles can be compared after its reload.
  model->setSectionIndexType(LMTableViewModelSectionIndex::Dynamic, true, true);
  show(model);

  const std::vector<std::string> titles = {kLMTableViewIndexSearch, "A", "A", "B", "#"};
  EXPECT_EQ(model->sectionIndexTitles(), titles);
  EXPECT_EQ(table->sectionIndexTitles(), titles);
  // The lookup goes by title, not position: "A" stands at 1 and 2 in the index, and both mean
  // section 0, Apple.
  EXPECT_EQ(model->sectionForSectionIndexTitle(*table, "A", 1), 0) << "the first A wins";
  EXPECT_EQ(model->sectionForSectionIndexTitle(*table, "B", 3), 2);
  // "#" has no section of its own, so it takes the last one mapped before it, Banana at 2, not the
  // empty-titled section 3.
  EXPECT_EQ(model->sectionForSectionIndexTitle(*table, "#", 4), 2) << "carried from B";
  EXPECT_EQ(model->sectionForSectionIndexTitle(*table, kLMTableViewIndexSearch, 0), 0)
      << "no header view: the search entry maps like any title";
  // A title that is not in the index gives -1, whatever position is passed with it.
  EXPECT_EQ(model->sectionForSectionIndexTitle(*table, "Q", 2), -1);

  // Only a change of the settings (or an explicit update) rebuilds the index.
  model->addSectionWithTitle("Cherry");
  // Repeats the settings already in force, so Cherry must not show up yet.
  model->setSectionIndexType(LMTableViewModelSectionIndex::Dynamic, true, true);
  EXPECT_EQ(model->sectionIndexTitles(), titles);
  model->updateSectionIndex();
  // The titles are now search, A, A, B, C, so C is at 4. An entry for the empty header would have
  // pushed it to 5.
  EXPECT_EQ(model->sectionIndexTitles()->at(4), "C");
  // Turning the index off clears both the titles and the map behind the lookups.
  model->setSectionIndexType(LMTableViewModelSectionIndex::None, true, true);
  EXPECT_EQ(model->sectionIndexTitles(), std::nullopt);
  EXPECT_TRUE(model->sectionPrefixToSectionIndex().empty());
}

TEST_F(LMTableViewModelTableTest, BuildsTheSectionIndexFromTheLocalesLetters) {
  // The letters are the current locale's: pin it.
  const char* saved = std::getenv("LC_ALL");
  // Copied because the setenv call below may invalidate the string getenv returned; afterwards
  // saved is only tested for null.
  const std::string previous = saved ? saved : "";
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  // A shared_ptr built with a deleter runs it even for a null pointer, so this acts as a scope
  // guard. It puts LC_ALL back also when an ASSERT leaves the test early.
  const std::shared_ptr<void> restore(nullptr, [&](void*) {
    if (saved) {
      ::setenv("LC_ALL", previous.c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  });
  auto model = std::make_shared<LMTableViewModel>(
      LMSectionedArray{"Bee", titled("1"), "Dog", titled("2")}, factory);
  // Here the locale supplies the titles, not the headers, so letters without a section appear too
  // and need a target.
  model->setSectionIndexType(LMTableViewModelSectionIndex::Alphabetical, false, true);

  auto letters = platform::indexedCollationSectionTitles(platform::Locale::current().identifier());
  // Fatal, because the mapping checks below rely on the list ending in "#".
  ASSERT_EQ(letters.back(), "#");
  ASSERT_GT(letters.size(), 3u);
  EXPECT_EQ(model->sectionIndexTitles(), letters) << "the locale's letters, one # at the end";
  // Bee is section 0 and Dog is section 1. C falls back to Bee, "#" after the last header goes to
  // Dog, and the first letter, with nothing before it, goes to 0.
  const auto& map = model->sectionPrefixToSectionIndex();
  EXPECT_EQ(map.at("B"), 0);
  EXPECT_EQ(map.at("C"), 0) << "a letter without a section leads to the one before it";
  EXPECT_EQ(map.at("D"), 1);
  EXPECT_EQ(map.at("#"), 1);
  EXPECT_EQ(map.at(letters.front()), 0) << "letters before every section lead to the first";
}

TEST_F(LMTableViewModelTableTest, SearchEntryScrollsToTheHeaderView) {
  // Never given an index type, for the last check of this test.
  const auto model = std::make_shared<LMTableViewModel>(LMSectionedArray{"A"}, factory);
  std::vector<LMObjectPtr> rows;
  for (int i = 0; i < 30; ++i) rows.push_back(LMTitleCellObject::objectWithTitle("r"));
  const auto long_model = std::make_shared<LMTableViewModel>(
      LMSectionedArray{"A", rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7],
                       rows[8], rows[9], rows[10], rows[11], rows[12], "B", rows[13]},
      factory);
  // With the last flag false the titles are search, A, B, which is why B is asked for at position
  // 2 below.
  long_model->setSectionIndexType(LMTableViewModelSectionIndex::Dynamic, true, false);
  table->setTableHeaderView(platform::View::make<platform::View>({0, 0, 320, 100}));
  show(long_model);
  // Moves away from the top, so that the jump to the header view can be seen.
  table->setContentOffset({0, 300});

  // With a header view present this lookup has a side effect: it scrolls the table to the top and
  // returns -1, as there is no section to jump to.
  EXPECT_EQ(long_model->sectionForSectionIndexTitle(*table, kLMTableViewIndexSearch, 0), -1);
  EXPECT_EQ(table->contentOffset().y, 0);
  EXPECT_EQ(long_model->sectionForSectionIndexTitle(*table, "B", 2), 1);
  // Section A exists, but lookups read the index map and not the headers.
  EXPECT_EQ(model->sectionForSectionIndexTitle(*table, "A", 0), -1) << "no index: nothing mapped";
}

// Each edit returns the paths or sections it touched, numbered as they stand after an insertion
// and as they stood before a removal.
TEST(LMMutableTableViewModelTest, EditsAnswerWhatToAnimate) {
  LMMutableTableViewModel model;
  EXPECT_EQ(model.addObject(row("a")), std::vector{IndexPath::forRow(0, 0)})
      << "the first object makes a section";
  // Section 1, because adding the first object already made the untitled section 0.
  EXPECT_EQ(model.addSectionWithTitle("S"), std::set<std::int32_t>{1});
  // Without a section argument, objects go to the last section, here S.
  EXPECT_EQ(model.addObjectsFromArray({row("b"), row("c")}),
            (std::vector{IndexPath::forRow(0, 1), IndexPath::forRow(1, 1)}));
  EXPECT_EQ(model.addObject(row("d"), 0), std::vector{IndexPath::forRow(1, 0)});
  // Goes in before c, so S becomes b, e, c.
  EXPECT_EQ(model.insertObject(row("e"), 1, 1), std::vector{IndexPath::forRow(1, 1)});
  // Inserting at the front shifts the others: the untitled section is now 1 and S is 2, which the
  // paths below rely on.
  EXPECT_EQ(model.insertSectionWithTitle("T", 0), std::set<std::int32_t>{0});
  EXPECT_EQ(describe(model), (std::vector<std::string>{"T|-:", "-|-:a,d,", "S|-:b,e,c,"}));

  // Row 2 of section 2 is c.
  EXPECT_EQ(model.removeObjectAtIndexPath(IndexPath::forRow(2, 2)),
            std::vector{IndexPath::forRow(2, 2)});
  // The same path again is now past the end of S; T has no rows; section 3 does not exist; row -1
  // is negative. Each removes nothing and returns an empty list.
  for (const auto path : {IndexPath::forRow(2, 2), IndexPath::forRow(0, 0), IndexPath::forRow(0, 3),
                          IndexPath::forRow(-1, 1)}) {
    EXPECT_TRUE(model.removeObjectAtIndexPath(path).empty()) << path.description();
  }
  EXPECT_EQ(model.removeSectionAtIndex(0), std::set<std::int32_t>{0});
  EXPECT_EQ(describe(model), (std::vector<std::string>{"-|-:a,d,", "S|-:b,e,"}));
  // The statement runs in a child process, so the model here stays as it was. Two sections are
  // left, which puts 5 out of range.
  EXPECT_DEATH(model.addObject(row("z"), 5), "section index out of range");
}

// An editing delegate whose answers the test sets.
class Editor : public LMCellFactory, public LMMutableTableViewModelDelegate {
 public:
  std::shared_ptr<platform::TableViewCell> cellForTableView(LMTableViewModel& model,
                                                            platform::TableView& tableView,
                                                            IndexPath indexPath,
                                                            const LMObjectPtr& object) override {
    // Forwards by qualified name, so cells come from the stock factory while the answers below
    // remain the test's.
    return LMCellFactory::cellForTableView(model, tableView, indexPath, object);
  }
  std::optional<bool> canEditObject(LMTableViewModel&, const LMObjectPtr& object, IndexPath,
                                    platform::TableView&) override {
    // The cast is unchecked, so models using this delegate may hold only LMTitleCellObject rows.
    return std::static_pointer_cast<LMTitleCellObject>(object)->title() != "fixed";
  }
  std::optional<bool> shouldDeleteObject(LMTableViewModel&, const LMObjectPtr& object, IndexPath,
                                         platform::TableView&) override {
    // Recorded before answering, so refused deletions are listed too. The row must have a title,
    // as the optional is dereferenced.
    asked.push_back(*std::static_pointer_cast<LMTitleCellObject>(object)->title());
    return allowDelete;
  }
  std::optional<bool> shouldMoveObject(LMTableViewModel&, const LMObjectPtr&, IndexPath, IndexPath,
                                       platform::TableView&) override {
    return allowMove;
  }

  bool allowDelete = true;
  bool allowMove = true;
  std::vector<std::string> asked;
};

TEST_F(LMTableViewModelTableTest, CommitsTheUsersEditsAsTheDelegateAllows) {
  const auto editor = std::make_shared<Editor>();
  // The cast picks the delegate side of Editor's two bases for the constructor.
  const auto model = std::make_shared<LMMutableTableViewModel>(
      LMSectionedArray{LMTitleCellObject::objectWithTitle("fixed"),
                       LMTitleCellObject::objectWithTitle("a"),
                       LMTitleCellObject::objectWithTitle("b")},
      std::static_pointer_cast<LMMutableTableViewModelDelegate>(editor));
  show(model);
  // Reads the model anew on each call, so it shows the order after the latest commit.
  const auto titles = [&] {
    std::vector<std::string> out;
    for (const auto& object : model->sections()[0]->rows()) {
      out.push_back(*std::static_pointer_cast<LMTitleCellObject>(object)->title());
    }
    return out;
  };

  EXPECT_EQ(model->canEditRowAtIndexPath(*table, IndexPath::forRow(0, 0)), false);
  EXPECT_EQ(model->canEditRowAtIndexPath(*table, IndexPath::forRow(1, 0)), true);
  EXPECT_EQ(model->canMoveRowAtIndexPath(*table, IndexPath::forRow(1, 0)), false)
      << "not implemented: no";

  // A refused deletion must leave both the model and the table's row count alone.
  editor->allowDelete = false;
  model->commitEditingStyle(*table, platform::TableViewCellEditingStyle::Delete,
                            IndexPath::forRow(1, 0));
  EXPECT_EQ(titles(), (std::vector<std::string>{"fixed", "a", "b"}));
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);

  editor->allowDelete = true;
  // Insert changes nothing and does not consult the delegate; the Delete after it removes "a".
  model->commitEditingStyle(*table, platform::TableViewCellEditingStyle::Insert,
                            IndexPath::forRow(1, 0));
  model->commitEditingStyle(*table, platform::TableViewCellEditingStyle::Delete,
                            IndexPath::forRow(1, 0));
  EXPECT_EQ(titles(), (std::vector<std::string>{"fixed", "b"}));
  // The table reports two rows without another call to show, so the commit has to keep it in step
  // with the model.
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
  // One "a" comes from the refused deletion and one from the allowed one.
  EXPECT_EQ(editor->asked, (std::vector<std::string>{"a", "a"})) << "insert asks nothing";

  // The delegate is asked again when the move is made, so a refusal here keeps the order.
  editor->allowMove = false;
  model->moveRowAtIndexPath(*table, IndexPath::forRow(1, 0), IndexPath::forRow(0, 0));
  EXPECT_EQ(titles(), (std::vector<std::string>{"fixed", "b"}));
  editor->allowMove = true;
  model->moveRowAtIndexPath(*table, IndexPath::forRow(1, 0), IndexPath::forRow(0, 0));
  EXPECT_EQ(titles(), (std::vector<std::string>{"b", "fixed"}));
  // Row 5 does not exist, so the move fails even though the delegate allows moves.
  EXPECT_FALSE(model->moveRowAtIndexPath(*table, IndexPath::forRow(5, 0), IndexPath::forRow(0, 0)));
  EXPECT_EQ(titles(), (std::vector<std::string>{"b", "fixed"})) << "no row to move";
}

}  // namespace
