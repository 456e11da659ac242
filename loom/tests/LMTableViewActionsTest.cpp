/*
 * Exercises an object that gives table rows their behaviour: tap, detail and navigation actions,
 * as blocks or as member functions of a target, attached to single objects or to whole classes. As
 * the table's delegate it sets each cell's accessory and selection style when the row is
 * displayed, runs the matching actions on a tap, and then passes the call on to further delegates.
 * The tests drive it through a real table and compare the calls recorded by the target screen and
 * by the recorders behind it. Lookup by class, by equal objects and through the chain of delegates
 * is checked directly as well.
 */
#include "loom/LMTableViewActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loom/LMCellFactory.h"
#include "loom/LMTableViewModel.h"
#include "loom/LMTitleCellObject.h"
#include "loom/tests/LoomModelTestSupport.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/TableView.h"

namespace {

using platform::IndexPath;
using platform::TableViewCellAccessoryType;
using platform::TableViewCellSelectionStyle;

// A row that a table can show: a title cell object carrying a name.
class NamedTitle : public loomtest::Row, public LMCellObjectProtocol {
 public:
  using Row::Row;
  // Names the plain cell class, which is enough for the cell factory to make a cell for this row.
  const platform::TableViewCellClass* cellClass() const override {
    return &platform::TableViewCellClass::shared();
  }
};

std::shared_ptr<NamedTitle> named(const std::string& name) {
  return std::make_shared<NamedTitle>(name);
}

// A further delegate that records what reaches it.
class Recorder : public platform::TableViewDelegate {
 public:
  // Keeps a reference to the log, so the log must outlive the recorder. Several recorders can
  // share one, told apart by name.
  explicit Recorder(std::vector<std::string>& log, std::string name)
      : log(log), name(std::move(name)) {}
  bool willDisplayCell(platform::TableView&, platform::TableViewCell&, IndexPath) override {
    // Counted rather than logged, so that showing rows doesn't disturb the exact comparisons of
    // the log.
    ++displayed;
    return true;
  }
  bool didSelectRowAtIndexPath(platform::TableView&, IndexPath path) override {
    log.push_back(name + " selected " + path.description());
    return true;
  }
  bool accessoryButtonTappedForRowWithIndexPath(platform::TableView&, IndexPath path) override {
    log.push_back(name + " accessory " + path.description());
    return true;
  }
  std::optional<float> heightForRowAtIndexPath(platform::TableView&, IndexPath) override {
    // Empty means no answer, in which case the next delegate is asked.
    return height;
  }
  bool scrollViewDidScroll(platform::ScrollView&) override {
    // Written before answering, so a delegate that declines the call still leaves a trace of
    // having been asked.
    log.push_back(name + " scrolled");
    return handlesScroll;
  }

  std::vector<std::string>& log;
  std::string name;
  int displayed = 0;
  std::optional<float> height;
  bool handlesScroll = true;
};

class LMTableViewActionsTest : public ::testing::Test {
 protected:
  LMTableViewActionsTest() {
    ui.window->addSubview(table);
    table->setDelegate(actions);
  }

  // Shows the rows in one section.
  void show(std::vector<LMObjectPtr> rows) {
    model = std::make_shared<LMTableViewModel>(std::move(rows), LMCellFactory::classDelegate());
    table->setDataSource(model);
    table->reloadData();
    table->layoutIfNeeded();
  }

  // Taps the row as the table does: selects it, then tells the delegate.
  void tap(IndexPath path) {
    table->selectRowAtIndexPath(path, false, platform::TableViewScrollPosition::None);
    table->delegate()->didSelectRowAtIndexPath(*table, path);
  }

  // Also false when no row is selected, as an empty optional equals no path.
  bool selected(IndexPath path) const { return table->indexPathForSelectedRow() == path; }

  loomtest::UiFixture ui;
  std::shared_ptr<loomtest::Screen> screen = std::make_shared<loomtest::Screen>();
  // Takes the screen as its target, so the screen must be declared first.
  std::shared_ptr<LMTableViewActions> actions = std::make_shared<LMTableViewActions>(screen);
  std::shared_ptr<platform::TableView> table =
      platform::View::make<platform::TableView>({0, 0, 320, 480});
  std::shared_ptr<LMTableViewModel> model;
  std::vector<std::string> log;
};

TEST_F(LMTableViewActionsTest, RowsShowTheirActions) {
  const auto noop = [](const LMObjectPtr&, const std::shared_ptr<platform::Responder>&, IndexPath) {
  };
  const auto tapNoop = [](const LMObjectPtr&, const std::shared_ptr<platform::Responder>&,
                          IndexPath) { return false; };
  // Attaching returns the object it was given, so calls can be nested, as in the first row, which
  // gets a detail selector and a navigation block.
  std::vector<LMObjectPtr> rows = {
      actions->attachToObjectNavigationBlock(
          actions->attachToObjectDetailSelector(named("detail+navigate"),
                                                &loomtest::Screen::detailed),
          noop),
      actions->attachToObjectDetailBlock(named("detail"), noop),
      actions->attachToObjectNavigationSelector(named("navigate"), &loomtest::Screen::navigated),
      actions->attachToObjectTapBlock(named("tap"), tapNoop),
      named("none"),
  };
  struct Expected {
    TableViewCellAccessoryType accessory;
    TableViewCellSelectionStyle selection;
  };
  // A detail action decides the accessory even when there is navigation too. The selection style
  // follows tap and navigation: a row with only a detail action acts through its button and so
  // isn't highlighted.
  const std::vector<Expected> expected = {
      {TableViewCellAccessoryType::DetailDisclosureButton, TableViewCellSelectionStyle::Blue},
      {TableViewCellAccessoryType::DetailDisclosureButton, TableViewCellSelectionStyle::None},
      {TableViewCellAccessoryType::DisclosureIndicator, TableViewCellSelectionStyle::Blue},
      {TableViewCellAccessoryType::None, TableViewCellSelectionStyle::Blue},
      {TableViewCellAccessoryType::None, TableViewCellSelectionStyle::None},
  };
  // Style and recorder are set before the rows are shown, because both matter at the moment a cell
  // is displayed.
  actions->setTableViewCellSelectionStyle(TableViewCellSelectionStyle::Blue);
  const auto recorder = std::make_shared<Recorder>(log, "next");
  actions->forwardingTo(recorder);
  show(rows);

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto cell = table->cellForRowAtIndexPath(IndexPath::forRow(static_cast<int>(i), 0));
    EXPECT_EQ(cell->accessoryType(), expected[i].accessory) << loomtest::nameOf(rows[i]);
    EXPECT_EQ(cell->selectionStyle(), expected[i].selection) << loomtest::nameOf(rows[i]);
  }
  EXPECT_EQ(recorder->displayed, 5) << "every display is passed on";
}

TEST_F(LMTableViewActionsTest, TapRunsTheActionsInOrderAndDecidesTheDeselection) {
  // One tap with its expected outcome. When block and selector both answer, the selector's answer
  // decides: in the third case the block says yes and the selector no, and the row stays selected.
  // A yes deselects the row.
  struct Case {
    const char* name;
    std::optional<bool> blockAnswer;  // no block when empty
    LMObjectActions::Selector tapSelector;
    bool screenAnswer;
    bool staysSelected;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"block NO, selector returning nothing",
       false,
       &loomtest::Screen::touched,
       true,
       true,
       {"block", "touched", "navigate block", "navigated x {0, 0}", "next selected {0, 0}"}},
      {"block NO, selector YES",
       false,
       &loomtest::Screen::tappedObject,
       true,
       false,
       {"block", "tappedObject x", "navigate block", "navigated x {0, 0}", "next selected {0, 0}"}},
      {"block YES, selector answering zero",
       true,
       &loomtest::Screen::tappedRow,
       false,
       true,
       {"block", "tappedRow x {0, 0}", "navigate block", "navigated x {0, 0}",
        "next selected {0, 0}"}},
      {"block YES alone",
       true,
       {},
       false,
       false,
       {"block", "navigate block", "navigated x {0, 0}", "next selected {0, 0}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so no attachment or recorder is carried over from the one
    // before.
    actions = std::make_shared<LMTableViewActions>(screen);
    table->setDelegate(actions);
    // Held here for the whole round, since the actions object doesn't keep its further delegates
    // alive.
    const auto recorder = std::make_shared<Recorder>(log, "next");
    actions->forwardingTo(recorder);
    screen->calls.clear();
    log.clear();
    screen->tapAnswer = c.screenAnswer;
    auto x = named("x");
    if (c.blockAnswer) {
      actions->attachToObjectTapBlock(
          x,
          [this, answer = *c.blockAnswer](
              const LMObjectPtr&, const std::shared_ptr<platform::Responder>& target, IndexPath) {
            EXPECT_EQ(target, screen);
            screen->calls.push_back("block");
            return answer;
          });
    }
    // Empty in the last case, which then runs without any tap selector.
    actions->attachToObjectTapSelector(x, c.tapSelector);
    actions->attachToObjectNavigationBlock(
        x, [this](const LMObjectPtr&, const std::shared_ptr<platform::Responder>&, IndexPath) {
          screen->calls.push_back("navigate block");
        });
    actions->attachToObjectNavigationSelector(x, &loomtest::Screen::navigated);
    show({x});

    tap(IndexPath::forRow(0, 0));
    // The recorder writes to its own log, which is added here after the tap. Its entry therefore
    // stands last in the joined list whatever moment it was made.
    for (const auto& entry : log) screen->calls.push_back(entry);
    EXPECT_EQ(screen->calls, c.calls);
    EXPECT_EQ(selected(IndexPath::forRow(0, 0)), c.staysSelected);
  }
}

TEST_F(LMTableViewActionsTest, SelectorsGoOnlyToATargetThatAnswersThem) {
  // A target of another type than the one the selector belongs to, so the call must be skipped.
  const auto other = std::make_shared<loomtest::OtherTarget>();
  actions = std::make_shared<LMTableViewActions>(other);
  table->setDelegate(actions);
  auto x = actions->attachToObjectTapSelector(named("x"), &loomtest::Screen::tappedObject);
  show({x});
  // If the selector did run, this yes would deselect the row. The row staying selected is thus a
  // second sign that it didn't.
  screen->tapAnswer = true;
  tap(IndexPath::forRow(0, 0));
  EXPECT_TRUE(screen->calls.empty());
  EXPECT_TRUE(selected(IndexPath::forRow(0, 0)));

  // A target that is gone answers nothing either; blocks then get no target.
  auto gone = std::make_shared<loomtest::Screen>();
  // Attachments belong to one actions object, so x starts without any here and gets a selector and
  // a block anew. The table keeps showing the row from before; just its delegate changes.
  actions = std::make_shared<LMTableViewActions>(gone);
  table->setDelegate(actions);
  bool blockRan = false;
  actions->attachToObjectTapSelector(x, &loomtest::Screen::tappedObject);
  actions->attachToObjectTapBlock(
      x, [&](const LMObjectPtr&, const std::shared_ptr<platform::Responder>& target, IndexPath) {
        // True only if the block ran and also got no target, so the one check below covers both.
        blockRan = target == nullptr;
        return false;
      });
  // Releases the test's own pointer. The target goes away with it, because the actions object
  // doesn't own it.
  gone.reset();
  tap(IndexPath::forRow(0, 0));
  EXPECT_TRUE(blockRan);
}

TEST_F(LMTableViewActionsTest, AccessoryTapRunsTheDetailActionsThenPassesItOn) {
  auto x = actions->attachToObjectDetailBlock(
      named("x"), [this](const LMObjectPtr&, const std::shared_ptr<platform::Responder>&,
                         IndexPath) { screen->calls.push_back("detail block"); });
  actions->attachToObjectDetailSelector(x, &loomtest::Screen::detailed);
  const auto recorder = std::make_shared<Recorder>(log, "next");
  actions->forwardingTo(recorder);
  // The plain row comes first, so x is row 1 of section 0, written {0, 1}.
  show({named("plain"), x});

  table->delegate()->accessoryButtonTappedForRowWithIndexPath(*table, IndexPath::forRow(1, 0));
  // This row has no actions, so nothing is added to the screen's calls, but the tap on its
  // accessory still reaches the next delegate.
  table->delegate()->accessoryButtonTappedForRowWithIndexPath(*table, IndexPath::forRow(0, 0));
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"detail block", "detailed x {0, 1}"}));
  EXPECT_EQ(log, (std::vector<std::string>{"next accessory {0, 1}", "next accessory {0, 0}"}));
}

TEST_F(LMTableViewActionsTest, ClassActionsServeSubclassesAndRememberClassesWithout) {
  // Attached to the base class; the special row below is found through it, as the lookup goes on
  // to parent classes.
  actions->attachToClassTapSelector(loomtest::Row::classObject(), &loomtest::Screen::tappedObject);
  const auto special = std::make_shared<loomtest::SpecialRow>("special");
  const auto title = LMTitleCellObject::objectWithTitle("t");
  EXPECT_TRUE(actions->isObjectActionable(special));
  // This question does more than check: it makes the lookup remember that the title class has no
  // actions, which the next step relies on.
  EXPECT_FALSE(actions->isObjectActionable(title));
  EXPECT_FALSE(actions->isObjectActionable(nullptr));

  // The class was cached as having none: a later class entry above it doesn't change that.
  actions->attachToClassTapSelector(LMCellObject::classObject(), &loomtest::Screen::touched);
  EXPECT_FALSE(actions->isObjectActionable(title));
  // This class wasn't asked about before, so the new entry is found.
  EXPECT_TRUE(actions->isObjectActionable(LMCellObject::objectWithCellClass(nullptr)));

  // An object's own actions come before its class's.
  const auto own = actions->attachToObjectNavigationSelector(
      std::make_shared<loomtest::SpecialRow>("own"), &loomtest::Screen::navigated);
  // The two sets aren't merged: the object has only a navigation selector of its own, and the tap
  // selector of its class is not added to it.
  EXPECT_FALSE(actions->actionForObjectOrClassOfObject(own)->tapSelector);
  EXPECT_TRUE(actions->actionForObjectOrClassOfObject(special)->tapSelector);
}

TEST_F(LMTableViewActionsTest, EqualObjectsShareActionsAndCollidingOnesDont) {
  const auto first = std::make_shared<loomtest::ValueRow>("a", 1);
  actions->attachToObjectTapSelector(first, &loomtest::Screen::touched);
  // A separate but equal object: its navigation selector joins the tap selector in the entry of
  // the first one instead of starting a new entry.
  actions->attachToObjectNavigationSelector(std::make_shared<loomtest::ValueRow>("a", 1),
                                            &loomtest::Screen::navigated);
  const auto entry = actions->actionForObjectOrClassOfObject(first);
  EXPECT_TRUE(entry->tapSelector && entry->navigateSelector);

  // Differs from the first in its name alone. Sharing the number must not be enough to find the
  // other's actions, nor may attaching to one change the other.
  const auto collision = std::make_shared<loomtest::ValueRow>("b", 1);
  EXPECT_FALSE(actions->isObjectActionable(collision));
  actions->attachToObjectDetailSelector(collision, &loomtest::Screen::detailed);
  EXPECT_FALSE(actions->actionForObjectOrClassOfObject(first)->detailSelector);
}

TEST_F(LMTableViewActionsTest, PassesOtherCallsToTheFirstDelegateThatTakesThem) {
  auto first = std::make_shared<Recorder>(log, "first");
  const auto second = std::make_shared<Recorder>(log, "second");
  second->height = 60;
  // Each call returns the actions object itself, which allows the chain. Adding the first delegate
  // again at the end neither duplicates it nor moves it behind the second, as the heights below
  // show.
  EXPECT_EQ(&actions->forwardingTo(first).forwardingTo(second).forwardingTo(first), actions.get());
  EXPECT_EQ(actions->forwardDelegates().size(), 2u) << "one entry per delegate";

  // The first delegate has no height yet, so the question moves on to the second and gives 60.
  // Once the first answers 50, the second is no longer heard.
  EXPECT_EQ(actions->heightForRowAtIndexPath(*table, {}), 60) << "the first answer";
  first->height = 50;
  EXPECT_EQ(actions->heightForRowAtIndexPath(*table, {}), 50);
  EXPECT_EQ(actions->heightForHeaderInSection(*table, 0), std::nullopt) << "nobody answers";

  // The first delegate takes this call, so the second never sees it. On the next one it declines
  // and both log it, which makes three entries for two calls.
  actions->scrollViewDidScroll(*table);
  first->handlesScroll = false;
  actions->scrollViewDidScroll(*table);
  EXPECT_EQ(log, (std::vector<std::string>{"first scrolled", "first scrolled", "second scrolled"}));

  log.clear();
  // Two ways to leave the chain: the second delegate is removed by address, while the first just
  // goes away when its last owner lets go.
  actions->removeForwarding(second.get());
  first.reset();
  show({named("x")});
  tap(IndexPath::forRow(0, 0));
  EXPECT_TRUE(log.empty()) << "removed and released delegates hear nothing";
  // The released delegate no longer counts as an entry either, although nobody removed it.
  EXPECT_TRUE(actions->forwardDelegates().empty());
}

}  // namespace
