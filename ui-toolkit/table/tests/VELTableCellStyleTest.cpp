/*
 * Checks the card style of tables: the height and insets a row gets from its position in the
 * section, header and footer heights, accessories, background tags, and what card cells tell
 * accessibility. The fixture builds a table in a window from a two-section model, with a delegate
 * that adds the style's extra height to each row and lets the style decorate cells before display.
 * Some tests ask the style's metadata directly, others read frames back from the laid-out table,
 * so the layout has to run before cells are fetched.
 */
#include "ui-toolkit/table/VELTableCellStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "loom/LMCellFactory.h"
#include "loom/LMTableViewActions.h"
#include "loom/LMTableViewModel.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "ui-toolkit/content-views/VELTextContentView.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"
#include "ui-toolkit/table/VELCardTableViewCell.h"
#include "ui-toolkit/table/VELDisclosureAccessoryView.h"
#include "ui-toolkit/table/VELTransparentTableViewCell.h"
#include "ui-toolkit/table/tests/TableTestSupport.h"

namespace {

using platform::EdgeInsets;
using platform::IndexPath;
using platform::TableView;
using platform::TableViewStyle;
using tabletest::row;

const VELTableCellStyleClass& styleClass() {
  return VELTableCellStyleClass::shared();
}

// Heights and decoration from the card style, rows from the model: what the table controller does.
class CardTableDelegate : public platform::TableViewDelegate {
 public:
  explicit CardTableDelegate(std::shared_ptr<LMTableViewModel> model) : model_(std::move(model)) {}
  std::optional<float> heightForRowAtIndexPath(TableView& table, IndexPath indexPath) override {
    // The card's share comes on top of the content's own height, so a row with 50 of content takes
    // 53 as the only row of its section and 51 in the middle of one.
    return styleClass().extraHeightForCellAtIndexPath(indexPath, table) +
           LMCellFactory::classHeightForRowAtIndexPath(table, indexPath, *model_);
  }
  bool willDisplayCell(TableView& table, platform::TableViewCell& cell,
                       IndexPath indexPath) override {
    style.willDisplayCell(table, cell, indexPath);
    return true;
  }
  // A lasting member, so that a test can change a setting and decorate a cell again with the same
  // style.
  VELTableCellStyle style;

 private:
  std::shared_ptr<LMTableViewModel> model_;
};

class CardTableTest : public ::testing::Test {
 protected:
  // Sections of 1 and 3 rows.
  void makeTable(TableViewStyle style = TableViewStyle::Grouped, float width = 320) {
    // A string opens a section and the rows after it belong to it. The two sections together give
    // an only, a first, a middle and a last row.
    model = std::make_shared<LMTableViewModel>(
        LMSectionedArray{"One", row("a"), "Three", row("b"), row("c"), row("d")},
        LMCellFactory::classDelegate());
    delegate = std::make_shared<CardTableDelegate>(model);
    table = platform::View::make<TableView>({0, 0, width, 568}, style);
    table->setDataSource(model);
    table->setDelegate(delegate);
    ui.window->addSubview(table);
    // Data source and delegate have to be in place by now, as this pass creates the cells that the
    // tests fetch.
    table->layoutIfNeeded();
  }

  // Declared first, so it is built before the table and destroyed after it.
  loomtest::UiFixture ui;
  std::shared_ptr<LMTableViewModel> model;
  std::shared_ptr<CardTableDelegate> delegate;
  std::shared_ptr<TableView> table;
};

TEST_F(CardTableTest, CardGeometryByRowPosition) {
  makeTable();
  struct Case {
    IndexPath indexPath;
    float extraHeight;
    EdgeInsets insets;
  };
  // Phone at 2x: background inset 9, content inset 10.5, card edge 1.5.
  const std::vector<Case> cases{
      {{0, 0}, 3, {1.5, 10.5, 1.5, 10.5}},  // only row
      {{1, 0}, 1.5, {1.5, 10.5, 0, 10.5}},  // first
      {{1, 1}, 1, {0, 10.5, 0, 10.5}},      // middle: the divider
      {{1, 2}, 1.5, {0, 10.5, 1.5, 10.5}},  // last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indexPath.row);
    // The height covers the vertical insets: 1.5 + 1.5 = 3 for an only row, 1.5 for a first or
    // last one. A middle row has no vertical inset, and its 1 is the divider.
    EXPECT_EQ(styleClass().extraHeightForCellAtIndexPath(c.indexPath, *table), c.extraHeight);
    EXPECT_EQ(styleClass().contentViewInsetsAtIndexPath(c.indexPath, *table), c.insets);
  }
  EXPECT_EQ(VELCardEdgeHeight(), 1.5f);
}

// A grouped table on the pad gets the wide inset of 30 at width 768 but the phone's 9 at width
// 320, so idiom and width both count. Plain tables get 17 on either idiom.
TEST(VELTableCellStyleInsetTest, BackgroundInsetByIdiomStyleAndWidth) {
  struct Case {
    platform::PlatformProfile profile;
    TableViewStyle style;
    float width;
    float inset;
  };
  const std::vector<Case> cases{
      {platform::PlatformProfile::phone(), TableViewStyle::Grouped, 320, 9},
      {platform::PlatformProfile::phone(), TableViewStyle::Grouped, 568, 9},
      {platform::PlatformProfile::pad(), TableViewStyle::Grouped, 768, 30},
      {platform::PlatformProfile::pad(), TableViewStyle::Grouped, 320, 9},
      {platform::PlatformProfile::pad(), TableViewStyle::Plain, 768, 17},
      {platform::PlatformProfile::phone(), TableViewStyle::Plain, 320, 17},
  };
  for (const auto& c : cases) {
    // Each case needs a fixture of its own, because the profile goes in here and not through the
    // table.
    loomtest::UiFixture ui(c.profile);
    SCOPED_TRACE(c.width);
    const auto table = platform::View::make<TableView>({0, 0, c.width, 400}, c.style);
    EXPECT_EQ(styleClass().backgroundViewHorizontalInsetForTableView(*table), c.inset);
    // The content lies one card edge inside the background: 9 gives 10.5 and 30 gives 31.5.
    EXPECT_EQ(styleClass().contentViewInsetsForTableView(*table).left, c.inset + 1.5f);
  }
  loomtest::UiFixture ui(platform::PlatformProfile::pad());
  EXPECT_EQ(VELTableCellStyle().sectionHeaderInsets(), (EdgeInsets{10, 30, -2, 30}));
}

TEST_F(CardTableTest, HeaderAndFooterHeights) {
  makeTable();
  // The first section's header is one point taller while the table has no header view, 62 against
  // 61. Once the one-point view from nilHeaderViewForTableView is set below, section 0 gives 61 as
  // well.
  EXPECT_EQ(styleClass().heightForHeaderInSection(*table, 0, "Title"), 62);
  EXPECT_EQ(styleClass().heightForHeaderInSection(*table, 1, "Title"), 61);
  // An empty title counts as no title.
  EXPECT_EQ(styleClass().heightForHeaderInSection(*table, 1, ""), 10);
  EXPECT_EQ(styleClass().heightForHeaderInSection(*table, 1, std::nullopt), 10);
  table->setTableHeaderView(styleClass().nilHeaderViewForTableView(*table));
  EXPECT_EQ(table->tableHeaderView()->frame().size, (platform::Size{320, 1}));
  EXPECT_EQ(styleClass().heightForHeaderInSection(*table, 0, "Title"), 61);
  // Section 1 is the last one, and its footer is 10 taller than that of the section before it.
  EXPECT_EQ(styleClass().heightForFooterInSection(*table, 0), 1);
  EXPECT_EQ(styleClass().heightForFooterInSection(*table, 1), 11);

  // An untitled section takes no header room in a plain table, where a grouped one still gives 10.
  const auto plain = platform::View::make<TableView>({0, 0, 320, 400}, TableViewStyle::Plain);
  EXPECT_EQ(styleClass().heightForHeaderInSection(*plain, 1, ""), 0);
}

TEST_F(CardTableTest, ContentViewsAreHostedInCardCellsSizedByTheirObjects) {
  makeTable();
  const auto cell =
      std::dynamic_pointer_cast<VELCardTableViewCell>(table->cellForRowAtIndexPath({1, 1}));
  ASSERT_TRUE(cell) << "text content objects name the card cell";
  ASSERT_TRUE(std::dynamic_pointer_cast<VELTextContentView>(cell->cardContentView()));
  EXPECT_NE(cell->backgroundView()->tag(), 0) << "a card background";

  const auto object = model->objectAtIndexPath(IndexPath{1, 1});
  // The content inset comes off both sides: 320 - 21 = 299.
  const float contentWidth = 320 - 2 * 10.5f;
  const float contentHeight =
      VELTextContentViewClass::shared().heightForObject(object, contentWidth).value_or(0);
  // Short content is raised to the card's minimum, so the row is compared with the larger of the
  // two.
  const float height = std::max(contentHeight, VELCardTableViewCellClass::kMinimumCellHeight);
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}).size.height, height + 1);
  // The background spans the divider's point too, and 9 off each side of 320 leaves 302.
  EXPECT_EQ(cell->backgroundView()->frame(), (platform::Rect{9, 0, 302, height + 1}));
  // The divider below a middle row is left free.
  EXPECT_EQ(cell->contentView()->frame(), (platform::Rect{10.5, 0, contentWidth, height}));
  EXPECT_EQ(cell->cardContentView()->frame().size, (platform::Size{contentWidth, height}));

  const auto only = table->cellForRowAtIndexPath({0, 0});
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, height + 3);
  // The only row's extra 3 is split around the content: 1.5 above, which moves the origin down,
  // and 1.5 below.
  EXPECT_EQ(only->contentView()->frame(), (platform::Rect{10.5, 1.5, contentWidth, height}));
}

TEST_F(CardTableTest, AccessoryViewsSitInsideTheCard) {
  makeTable();
  const auto cell = table->cellForRowAtIndexPath({1, 1});
  cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
  // The cell is already on display, so the style's display step is repeated by hand after the type
  // changes.
  delegate->style.willDisplayCell(*table, *cell, {1, 1});
  const auto accessory =
      std::dynamic_pointer_cast<VELDisclosureAccessoryView>(cell->accessoryView());
  ASSERT_TRUE(accessory);
  cell->layoutIfNeeded();
  const float width = accessory->bounds().size.width;
  // The card's right edge is at 320 - 9 = 311, and the accessory ends 16 inside it.
  EXPECT_EQ(accessory->frame().origin.x, 311 - width - 16);
  // Besides its two insets the content view gives up the accessory's width and a gap of 6.
  EXPECT_EQ(cell->contentView()->frame().size.width, 320 - 2 * 10.5f - width - 6);

  cell->setAccessoryType(platform::TableViewCellAccessoryType::None);
  delegate->style.willDisplayCell(*table, *cell, {1, 1});
  EXPECT_FALSE(cell->accessoryView());
}

TEST_F(CardTableTest, OnlyActionableCardCellsShowSelection) {
  makeTable();
  const auto cell = table->cellForRowAtIndexPath({1, 0});
  cell->setSelected(true);
  // The cell refuses the state itself, not just its drawing: isSelected() stays false after
  // setSelected(true).
  EXPECT_FALSE(cell->isSelected()) << "no actions: the row can't look selected";
}

TEST_F(CardTableTest, RowsWearTheToolkitCardStyle) {
  makeTable();
  // A reference to the delegate's own style, so the setting changed through it below also governs
  // the next decoration.
  VELCardStyle& card = delegate->style;
  const auto cell = table->cellForRowAtIndexPath({0, 0});
  EXPECT_EQ(cell->backgroundView()->tag(), card.backgroundTagForFirst(true, true, true));
  card.setShouldInsetCellDividers(false);
  delegate->style.willDisplayCell(*table, *cell, {0, 0});
  // The expected tag is asked for again after the change, so cell and card style have to agree
  // under both settings.
  EXPECT_EQ(cell->backgroundView()->tag(), card.backgroundTagForFirst(true, true, true));
  EXPECT_NE(cell->backgroundView()->tag(), 4 | 2 | 1) << "the card style's tag, not the plain one";
}

TEST(VELCardTableViewCellAccessibilityTest, ReadsTheContentViewAndMarksActionableRowsAsButtons) {
  loomtest::UiFixture ui;
  VELCardTableViewCellClass::shared();  // content rows become card cells
  const auto tappable = row("Tap me");
  const auto plain = row("Just text");
  const auto model = std::make_shared<LMTableViewModel>(LMSectionedArray{tappable, plain},
                                                        LMCellFactory::classDelegate());
  const auto actions = std::make_shared<LMTableViewActions>();
  // The block is attached to the first object alone, so the two rows differ just in title and
  // action.
  actions->attachToObjectTapBlock(
      tappable, [](const LMObjectPtr&, const std::shared_ptr<platform::Responder>&, IndexPath) {
        return false;
      });
  const auto table = platform::View::make<TableView>({0, 0, 320, 568}, TableViewStyle::Grouped);
  table->setDataSource(model);
  table->setDelegate(actions);
  ui.window->addSubview(table);
  table->layoutIfNeeded();

  const auto cellAt = [&](std::int32_t row) {
    auto cell =
        std::dynamic_pointer_cast<VELCardTableViewCell>(table->cellForRowAtIndexPath({0, row}));
    cell->layoutIfNeeded();
    return cell;
  };
  const auto button = static_cast<std::uint64_t>(platform::AccessibilityTraitButton);
  const auto tapCell = cellAt(0);
  ASSERT_TRUE(tapCell);
  EXPECT_EQ(tapCell->accessibilityLabel(), "Tap me");
  // Masked, so that other traits of the cell don't matter.
  EXPECT_EQ(tapCell->accessibilityTraits() & button, button);
  const auto plainCell = cellAt(1);
  EXPECT_EQ(plainCell->accessibilityLabel(), "Just text");
  EXPECT_EQ(plainCell->accessibilityTraits() & button, 0u) << "no action: no button";

  // Value and hint come from the content view; the cell's own hint stands in for a missing one.
  auto& content = *plainCell->cardContentView();
  content.setAccessibilityValue("3 of 4");
  content.setAccessibilityHint("Opens it");
  // A new layout is forced after each change, so that the cell has taken over the content view's
  // texts before they are read.
  plainCell->setNeedsLayout();
  plainCell->layoutIfNeeded();
  EXPECT_EQ(plainCell->accessibilityValue(), "3 of 4");
  EXPECT_EQ(plainCell->accessibilityHint(), "Opens it");
  content.setAccessibilityHint(std::nullopt);
  plainCell->setNeedsLayout();
  plainCell->layoutIfNeeded();
  // The test gave the cell no hint of its own, so nothing is left to stand in for the content
  // view's.
  EXPECT_EQ(plainCell->accessibilityHint(), std::nullopt);
}

TEST_F(CardTableTest, TransparentCellsShowTheTableBackground) {
  makeTable();
  const auto cell = VELTransparentTableViewCellClass::shared().makeCell(
      platform::TableViewCellStyle::Default, "t");
  table->addSubview(cell);
  // This cell doesn't come from the model, so it is decorated by hand; the path {0, 0} makes it
  // count as an only row.
  delegate->style.willDisplayCell(*table, *cell, {0, 0});
  EXPECT_EQ(cell->backgroundView()->tag(), kVELTransparentBackgroundTag);
  EXPECT_EQ(cell->backgroundColor(), table->backgroundColor());
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->backgroundView()->frame().origin.x, 9) << "content lines up with the cards";
}

}  // namespace
