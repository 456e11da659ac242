/*
 * Shows a sidebar in a test window and checks its layout, its cells and how a selection passes
 * between controller, table and delegate. show() fills it with three rows and a title, and the
 * tests then tap it or call it. They check selectedObject() and the table's selected row
 * separately, because a tap can move the row without changing the object.
 */
#include "ui-toolkit/panels/VELSidebarViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "loom/tests/LoomTestSupport.h"
#include "platform/uidriver/UiDriver.h"
#include "ui-toolkit/panels/VELFennickSidebarCell.h"
#include "ui-toolkit/panels/VELFennickSidebarCellObject.h"
#include "ui-toolkit/panels/VELPanelResources.h"
#include "ui-toolkit/panels/VELSidebarCell.h"
#include "ui-toolkit/panels/VELSidebarFooterView.h"

namespace {

using platform::IndexPath;

class RecordingSidebarDelegate : public VELSidebarViewControllerDelegate {
 public:
  bool implementsDidSelectCellObject() const override { return answersSelection; }
  void didSelectCellObject(VELSidebarViewController&,
                           const std::shared_ptr<VELSidebarCellObject>& object) override {
    // Keeps the pointer, so a test can check that the delegate got the very object it put in the
    // list.
    selected.push_back(object);
  }
  bool didTapSettingsInSidebarViewController(VELSidebarViewController&) override {
    ++settingsTaps;
    return true;
  }
  // Set to false, this makes the delegate pass for one without a selection method.
  bool answersSelection = true;
  std::vector<std::shared_ptr<VELSidebarCellObject>> selected;
  int settingsTaps = 0;
};

class VELSidebarViewControllerTest : public ::testing::Test {
 protected:
  // Delegate, rows and title are given before the sidebar enters the window, so the tests also
  // show that early values reach the views.
  void show(std::uint32_t appearance) {
    sidebar = VELSidebarViewController::create(appearance);
    sidebar->setDelegate(delegate);
    sidebar->setCellObjects({home, inbox, other});
    sidebar->setTitle("Menu");
    ui.window->setRootViewController(sidebar);
    ui.window->layoutIfNeeded();
  }
  // The sidebar has no public getter for its footer, so this looks for one by type among the
  // direct subviews; null means that there is none.
  std::shared_ptr<VELSidebarFooterView> footer() const {
    for (const auto& view : sidebar->view()->subviews()) {
      if (auto found = std::dynamic_pointer_cast<VELSidebarFooterView>(view)) return found;
    }
    return nullptr;
  }
  // The table's own selection, empty when no row is selected.
  std::optional<IndexPath> selectedRow() const {
    return sidebar->tableView()->indexPathForSelectedRow();
  }

  loomtest::UiFixture ui;
  platform::UiDriver driver;
  // The tags 10, 20 and 30 differ from the row indexes 0 to 2, so mixing up the two would show.
  std::shared_ptr<VELSidebarCellObject> home =
      VELSidebarCellObject::objectWithTitle("Home", nullptr, nullptr, 10);
  std::shared_ptr<VELSidebarCellObject> inbox =
      VELSidebarCellObject::objectWithTitle("Inbox", nullptr, nullptr, 20);
  std::shared_ptr<VELSidebarCellObject> other =
      VELSidebarCellObject::objectWithTitle("Other", nullptr, nullptr, 30);
  std::shared_ptr<RecordingSidebarDelegate> delegate = std::make_shared<RecordingSidebarDelegate>();
  std::shared_ptr<VELSidebarViewController> sidebar;
};

TEST_F(VELSidebarViewControllerTest, DarkSidebarShowsRowsUnderHeaderAboveSettingsFooter) {
  show(0);
  const auto& table = sidebar->tableView();
  // The rows get what the 60-point header and the 46-point footer leave: 462 points.
  EXPECT_EQ(table->frame(), platform::Rect(0, 60, 320, 568 - 60 - 46));
  ASSERT_EQ(table->numberOfRowsInSection(0), 3);
  EXPECT_EQ(VELSidebarCellClass::shared().heightForObject(inbox, {0, 1}, *table), 64);
  const auto cell = std::dynamic_pointer_cast<VELSidebarCell>(table->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "Inbox");
  EXPECT_EQ(cell->imageView()->frame(), platform::Rect(11, 11, 32, 32));
  EXPECT_EQ(cell->contentView()->frame().origin.x, 13);

  const auto header = std::dynamic_pointer_cast<VELSidebarHeaderView>(sidebar->sidebarHeaderView());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->superview(), sidebar->view());
  EXPECT_EQ(header->titleLabel()->text(), "Menu");
  ASSERT_TRUE(header->dividerView());
  // The 2-point divider sits at the bottom of the header: 60 - 2 = 58.
  EXPECT_EQ(header->dividerView()->frame(), platform::Rect(0, 58, 320, 2));

  ASSERT_TRUE(footer());
  EXPECT_EQ(footer()->frame(), platform::Rect(0, 522, 320, 46));
  const auto button = footer()->settingsButton();
  // The 40-point button is centred in the 46-point footer: (46 - 40) / 2 = 3.
  EXPECT_EQ(button->frame(), platform::Rect(20, 3, 40, 40));
  driver.tap(*button);
  EXPECT_EQ(delegate->settingsTaps, 1);
}

TEST_F(VELSidebarViewControllerTest, LightSidebarHasNoFooterAndItsHeaderScrollsWithTheRows) {
  show(1);
  const auto& table = sidebar->tableView();
  // As the table's own header view it scrolls with the rows, so the table can fill the whole 568
  // points.
  EXPECT_EQ(table->tableHeaderView(), sidebar->sidebarHeaderView());
  EXPECT_EQ(table->frame(), platform::Rect(0, 0, 320, 568));
  EXPECT_FALSE(footer());
  const auto header = std::static_pointer_cast<VELSidebarHeaderView>(sidebar->sidebarHeaderView());
  EXPECT_FALSE(header->dividerView());
  EXPECT_EQ(header->titleLabel()->frame().origin, platform::Point(16, 54));
}

TEST_F(VELSidebarViewControllerTest, LightRowsUseTheirOwnCellWithAHighlightedTitle) {
  show(1);
  const auto light = std::make_shared<VELFennickSidebarCellObject>("Light");
  // Two kinds of object share the list, so each row must find its cell and height from its own
  // object.
  sidebar->setCellObjects({light, home});
  const auto& table = sidebar->tableView();
  table->layoutIfNeeded();
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height,
            table->rectForRowAtIndexPath({0, 1}).size.height - 20);
  const auto cell =
      std::dynamic_pointer_cast<VELFennickSidebarCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->imageView()->frame(), platform::Rect(6, 6, 32, 32));
  EXPECT_EQ(cell->contentView()->frame().origin.x, 4);
  // 6 + 32 puts the image's right edge at 38, and a gap of 10 gives 48.
  EXPECT_EQ(cell->textLabel()->frame().origin.x, 48);
  EXPECT_EQ(cell->textLabel()->highlightedTextColor(),
            VELPanelResources::fennickPanelColorForSidebarTextHighlight());
}

TEST_F(VELSidebarViewControllerTest, TappingARowSelectsItAndTellsTheDelegate) {
  show(0);
  driver.tap(*sidebar->tableView()->cellForRowAtIndexPath({0, 1}));
  EXPECT_EQ(sidebar->selectedObject(), inbox);
  // One tap, one notice, with the tapped object.
  EXPECT_EQ(delegate->selected, std::vector{inbox});
  EXPECT_EQ(selectedRow(), (IndexPath{0, 1})) << "the row stays selected";
}

TEST_F(VELSidebarViewControllerTest, WithoutASelectionAnswerATapIsUndoneOnTheNextAppearance) {
  show(0);
  delegate->answersSelection = false;
  sidebar->setSelectedObject(home);
  // The tap moves the table's selection to row 2 while selectedObject() stays at Home, so the two
  // differ until the next appearance.
  driver.tap(*sidebar->tableView()->cellForRowAtIndexPath({0, 2}));
  EXPECT_EQ(selectedRow(), (IndexPath{0, 2}));
  EXPECT_EQ(sidebar->selectedObject(), home);
  // Called directly in place of leaving and coming back; it puts the table's selection back on
  // Home's row.
  sidebar->viewWillAppear(false);
  EXPECT_EQ(selectedRow(), (IndexPath{0, 0}));
}

TEST_F(VELSidebarViewControllerTest, SelectionByObjectAndTagClearsForUnknownOnes) {
  show(0);
  sidebar->selectItemWithTag(30, false);
  EXPECT_EQ(sidebar->selectedObject(), other);
  EXPECT_EQ(selectedRow(), (IndexPath{0, 2}));

  // No row has tag 99, so the selection is cleared and Other does not stay selected.
  sidebar->selectItemWithTag(99, false);
  EXPECT_FALSE(sidebar->selectedObject());
  EXPECT_FALSE(selectedRow());

  sidebar->setSelectedObject(inbox);
  EXPECT_EQ(selectedRow(), (IndexPath{0, 1}));
  // This object shares tag 20 with Inbox but is not in the list. The lookup goes by object and not
  // by tag, so it clears the selection.
  sidebar->setSelectedObject(
      VELSidebarCellObject::objectWithTitle("Stranger", nullptr, nullptr, 20));
  EXPECT_FALSE(sidebar->selectedObject());
  EXPECT_FALSE(selectedRow());
}

}  // namespace
