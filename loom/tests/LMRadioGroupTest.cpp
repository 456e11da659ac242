/*
 * Exercises a group of table rows of which at most one is selected, first as a plain mapping from
 * objects to identifiers and then in a real table. In a table the group is both the table's
 * delegate and, if wanted, a row itself: its members can be shown inline with a check mark, or one
 * summary row can push a separate list of them. Taps go from the table to the group, which updates
 * the selection, tells its own delegate and passes the call on to its forward delegates. The
 * listener plays both of those receiving roles.
 */
#include "loom/LMRadioGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loom/LMCellFactory.h"
#include "loom/LMRadioGroupController.h"
#include "loom/LMTableViewModel.h"
#include "loom/LMTitleCellObject.h"
#include "loom/tests/LoomModelTestSupport.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/TableView.h"

namespace {

using platform::IndexPath;

// One object is both the group's delegate and the table delegate behind it, so what the group
// reports and what it merely passes on land in separate lists.
class Listener : public LMRadioGroupDelegate, public platform::TableViewDelegate {
 public:
  bool radioGroupDidSelectIdentifier(LMRadioGroup&, std::int32_t identifier) override {
    chosen.push_back(identifier);
    return true;
  }
  std::optional<std::string> radioGroupTextForIdentifier(LMRadioGroup&,
                                                         std::int32_t identifier) override {
    return "choice " + std::to_string(identifier);
  }
  std::optional<bool> radioGroupControllerWillAppear(
      LMRadioGroup&, const std::shared_ptr<LMRadioGroupController>& controller, bool) override {
    // Keeps the controller alive, so this list has to be emptied before a test can expect the
    // controller to be gone.
    appearing.push_back(controller);
    return allowPush;
  }
  bool didSelectRowAtIndexPath(platform::TableView&, IndexPath path) override {
    passedOn.push_back(path);
    return true;
  }

  std::vector<std::int32_t> chosen;
  std::vector<std::shared_ptr<LMRadioGroupController>> appearing;
  std::vector<IndexPath> passedOn;
  // The answer to whether the member list may be pushed; false stops the push.
  bool allowPush = true;
};

TEST(LMRadioGroupTest, MapsMembersAndKeepsOneSelection) {
  const auto group = LMRadioGroup::create();
  const auto a = loomtest::row("a");
  const auto b = loomtest::row("b");
  // Mapping returns the object when it was accepted and null when it was refused: for a second
  // mapping of the same object, for a null object and for the reserved identifier.
  EXPECT_EQ(group->mapObject(a, 1), a);
  EXPECT_EQ(group->mapObject(a, 2), nullptr) << "already a member";
  EXPECT_EQ(group->mapObject(std::shared_ptr<loomtest::Row>(), 3), nullptr);
  EXPECT_EQ(group->mapObject(b, LMRadioGroup::kNoIdentifier), nullptr);
  // The refused attempts left nothing behind: b can still be mapped, and so can identifier 2,
  // which was tried with a before.
  EXPECT_EQ(group->mapObject(b, 2), b);
  EXPECT_EQ(group->identifierForObject(a.get()), 1);
  EXPECT_EQ(group->identifierForObject(loomtest::row("c").get()), LMRadioGroup::kNoIdentifier);
  EXPECT_EQ(group->identifierForObject(nullptr), LMRadioGroup::kNoIdentifier)
      << "no object is no identifier, not 0";
  EXPECT_EQ(group->allObjects(), (std::vector<LMObjectPtr>{a, b}));

  EXPECT_FALSE(group->hasSelection());
  EXPECT_EQ(group->selectedIdentifier(), LMRadioGroup::kNoIdentifier);
  group->setSelectedIdentifier(2);
  EXPECT_TRUE(group->isObjectSelected(b.get()));
  EXPECT_FALSE(group->isObjectSelected(a.get()));
  group->setSelectedIdentifier(9);
  EXPECT_FALSE(group->hasSelection()) << "an identifier never mapped clears the selection";
  EXPECT_EQ(group->selectedIdentifier(), LMRadioGroup::kNoIdentifier);
  EXPECT_FALSE(group->isObjectSelected(b.get()));
  // Selects a real member again first, as the selection was already empty and clearing it would
  // show nothing.
  group->setSelectedIdentifier(1);
  group->clearSelection();
  EXPECT_FALSE(group->isObjectSelected(a.get()));
}

class LMRadioGroupTableTest : public ::testing::Test {
 protected:
  // Members 0, 1 and 2 get identifiers 10, 11 and 12, so a row index mistaken for an identifier
  // would fail the tests.
  LMRadioGroupTableTest() {
    ui.window->addSubview(table);
    group->setDelegate(listener);
    group->forwardingTo(listener);
    for (int i = 0; i < 3; ++i) {
      members.push_back(group->mapObject(
          LMTitleCellObject::objectWithTitle("member " + std::to_string(i)), 10 + i));
    }
  }

  // The group becomes the table's delegate here, so it sees displays and taps first. The layout
  // pass comes last because the tests read the visible cells right afterwards.
  void show(std::vector<LMObjectPtr> rows) {
    model = std::make_shared<LMTableViewModel>(std::move(rows), LMCellFactory::classDelegate());
    table->setDataSource(model);
    table->setDelegate(group);
    table->reloadData();
    table->layoutIfNeeded();
  }

  // One entry per visible cell in row order, true where the cell has an accessory view, which is
  // how the check mark appears.
  std::vector<bool> checks() const {
    std::vector<bool> out;
    for (const auto& cell : table->visibleCells()) out.push_back(cell->accessoryView() != nullptr);
    return out;
  }

  // Selects the row before telling the delegate, so there is a selection for the group to take
  // away again. The table is a parameter because the pushed list has its own.
  void tap(platform::TableView& tableView, IndexPath path) {
    tableView.selectRowAtIndexPath(path, false, platform::TableViewScrollPosition::None);
    tableView.delegate()->didSelectRowAtIndexPath(tableView, path);
    tableView.layoutIfNeeded();
  }

  loomtest::UiFixture ui;
  std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
  // Uses the screen in its initializer, so the screen must stay declared above it.
  std::shared_ptr<LMRadioGroup> group = LMRadioGroup::create(screen);
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  std::shared_ptr<platform::TableView> table =
      platform::View::make<platform::TableView>({0, 0, 320, 480});
  std::shared_ptr<LMTableViewModel> model;
  std::vector<std::shared_ptr<LMTitleCellObject>> members;
};

TEST_F(LMRadioGroupTableTest, InlineMembersMoveTheCheckMark) {
  // Chosen before the rows are shown, so the first cells must already come up with the right check
  // mark.
  group->setSelectedIdentifier(10);
  const auto other = LMTitleCellObject::objectWithTitle("not a member");
  show({members[0], members[1], members[2], other});
  EXPECT_EQ(checks(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(table->visibleCells()[3]->selectionStyle(), platform::TableViewCellSelectionStyle::None)
      << "other rows keep their own look";

  // Row 2 holds the member with identifier 10 + 2 = 12.
  tap(*table, IndexPath::forRow(2, 0));
  EXPECT_EQ(listener->chosen, std::vector<std::int32_t>{12});
  EXPECT_EQ(checks(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt) << "deselected";

  // Remembered so that the same cell object can be expected after the next two taps; a repeated
  // choice and a row outside the group must not rebuild the rows.
  const auto before = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  tap(*table, IndexPath::forRow(2, 0));
  tap(*table, IndexPath::forRow(3, 0));
  EXPECT_EQ(listener->chosen, std::vector<std::int32_t>{12}) << "no news without a change";
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(0, 0)), before) << "no reload";
  EXPECT_EQ(listener->passedOn.size(), 3u) << "every tap is passed on";
}

TEST_F(LMRadioGroupTableTest, SummaryRowPushesTheMemberListUnlessTheDelegateRefuses) {
  group->setCellTitle("Quality");
  group->setControllerTitle("Choose quality");
  group->setSelectedIdentifier(11);
  std::vector<std::shared_ptr<platform::ViewController>> pushed;
  // Takes the place of a real push and keeps the controller, so the test can inspect it. It
  // captures locals by reference and so must not be called after the test has ended.
  group->setPushController([&](platform::ViewController& from,
                               std::shared_ptr<platform::ViewController> controller,
                               bool animated) {
    EXPECT_EQ(&from, screen.get());
    EXPECT_TRUE(animated);
    pushed.push_back(std::move(controller));
  });
  // The group itself is the row object here. Its detail text comes from the delegate, which turns
  // the selected identifier 11 into "choice 11".
  show({group});
  const auto summary = table->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
  EXPECT_EQ(summary->textLabel()->text(), "Quality");
  EXPECT_EQ(summary->detailTextLabel()->text(), "choice 11");
  EXPECT_EQ(summary->style(), platform::TableViewCellStyle::Value1);
  EXPECT_EQ(summary->accessoryType(), platform::TableViewCellAccessoryType::DisclosureIndicator);

  listener->allowPush = false;
  tap(*table, IndexPath::forRow(0, 0));
  // The delegate was asked and was handed a controller, yet nothing reached the push function.
  EXPECT_EQ(listener->appearing.size(), 1u);
  EXPECT_TRUE(pushed.empty());

  listener->allowPush = true;
  tap(*table, IndexPath::forRow(0, 0));
  ASSERT_EQ(pushed.size(), 1u);
  auto list = std::dynamic_pointer_cast<LMRadioGroupController>(pushed[0]);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->title.get(), "Choose quality");
  EXPECT_EQ(list->tappedCell(), summary);
  EXPECT_EQ(list->supportedInterfaceOrientations(),
            platform::InterfaceOrientationMaskAllButUpsideDown);

  // A choice in the list updates the summary row.
  ui.window->addSubview(list->view());
  const auto listTable = list->tableView();
  ASSERT_NE(listTable, nullptr);
  EXPECT_EQ(listTable->style(), platform::TableViewStyle::Grouped);
  listTable->layoutIfNeeded();
  EXPECT_EQ(listTable->numberOfRowsInSection(0), 3);
  // The third member again, identifier 12. The outer table is not reloaded, so the text checked
  // below must have been changed in the existing summary cell.
  tap(*listTable, IndexPath::forRow(2, 0));
  EXPECT_EQ(group->selectedIdentifier(), 12);
  EXPECT_EQ(summary->detailTextLabel()->text(), "choice 12");

  // The list leaves the group's forward delegates when it goes.
  EXPECT_EQ(group->forwardDelegates().size(), 2u);
  list->view()->removeFromSuperview();
  // The pushed vector, the listener and the local pointer each own the controller. All three must
  // let go before the weak pointer can expire, which also shows that the group doesn't keep it
  // alive.
  pushed.clear();
  listener->appearing.clear();
  const std::weak_ptr<LMRadioGroupController> watch = list;
  list.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(group->forwardDelegates().size(), 1u);
}

}  // namespace
