/*
 * Checks the toolkit's text and checkbox cells as a table really shows them, not in isolation.
 * Each test builds a cell object, puts it in a table through the fixture and asks the table for
 * the finished cell, so the cell factory, the sizing and the layout all take part. Two small
 * classes add a text cell with an attributed title, which the last test selects through its
 * object. Frames are read after a layout pass, since they mean nothing before it.
 */
#include "ui-toolkit/table/VELTextCell.h"

#include <gtest/gtest.h>

#include <memory>

#include "loom/LMCellFactory.h"
#include "loom/LMTableViewModel.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/gfx/GraphicsContextStack.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "ui-toolkit/table/VELCheckboxCell.h"

namespace {

using platform::IndexPath;

// The image is read while its context is still current, so the end call has to come last.
std::shared_ptr<const platform::Image> blankImage(platform::Size size) {
  platform::GraphicsContextStack::beginImageContext(size, false, 1);
  auto image = platform::GraphicsContextStack::imageFromCurrentImageContext();
  platform::GraphicsContextStack::endImageContext();
  return image;
}

// A text cell whose title (only) is attributed.
class AttributedTitleCellClass : public VELTextCellClass {
 public:
  // One static instance gives the class an address that outlives any cell object pointing to it.
  static const AttributedTitleCellClass& shared() {
    static const AttributedTitleCellClass metadata;
    return metadata;
  }
  std::string_view name() const override { return "AttributedTitleCell"; }
  std::shared_ptr<platform::TableViewCell> makeCell(platform::TableViewCellStyle style,
                                                    std::string reuseIdentifier) const override;
  bool textLabelIsAttributed() const override { return true; }
};

class AttributedTitleCell : public VELTextCell {
 public:
  using VELTextCell::VELTextCell;
  // Leads from a cell back to its class object, where textLabelIsAttributed answers true.
  const platform::ViewClass& metadata() const override {
    return AttributedTitleCellClass::shared();
  }
};

// Defined down here because it needs the complete cell type, which in turn refers to the class
// above.
std::shared_ptr<platform::TableViewCell> AttributedTitleCellClass::makeCell(
    platform::TableViewCellStyle style, std::string reuseIdentifier) const {
  return platform::View::make<AttributedTitleCell>({0, 0, 320, 44}, style,
                                                   std::move(reuseIdentifier));
}

class VELTextCellTest : public ::testing::Test {
 protected:
  // The fixture shares ownership of the model, so the data source lasts for the whole test. The
  // layout call makes the table load its rows, so a test can fetch a cell straight away; anything
  // that affects loading must be set on the object before this call.
  std::shared_ptr<platform::TableView> tableWith(const LMSectionedArray& rows) {
    model = std::make_shared<LMTableViewModel>(rows, LMCellFactory::classDelegate());
    auto table = platform::View::make<platform::TableView>({0, 0, 320, 568},
                                                           platform::TableViewStyle::Grouped);
    table->setDataSource(model);
    ui.window->addSubview(table);
    table->layoutIfNeeded();
    return table;
  }

  loomtest::UiFixture ui;
  std::shared_ptr<LMTableViewModel> model;
};

TEST_F(VELTextCellTest, AnImageIndentsTheTextAndRowsKeepATouchHeight) {
  auto object = std::make_shared<VELTextCellObject>("Title", blankImage({24, 24}));
  object->setAccessibilityIdentifier("row");
  auto table = tableWith({object});
  const auto& cls = VELTextCellClass::shared();
  // The inset is the image's width of 24 plus a gap of 10. The image starts at x 10 and ends at
  // 34, and the text follows at 10 + 34 = 44, as the checks below expect.
  EXPECT_EQ(cls.textInsetsFromObject(object).left, 34);
  EXPECT_EQ(cls.heightForObject(object, {0, 0}, *table), 44.0f) << "one short line";

  const auto cell = std::dynamic_pointer_cast<VELTextCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->accessibilityIdentifier(), "row");
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->boundsForText().origin.x, 10 + 34);
  EXPECT_EQ(cell->textLabel()->frame().origin.x, 44);
  EXPECT_EQ(cell->imageView()->frame().size, (platform::Size{24, 24}));
  EXPECT_EQ(cell->imageView()->frame().origin.x, 10);
}

// A change to the object has to reach a cell already on show without a reload, and has to stop
// reaching it once the cell is prepared for reuse.
TEST_F(VELTextCellTest, CheckMarksFollowTheObjectUntilTheCellIsReused) {
  auto first = VELCheckboxCellObject::objectWithText("One", "Detail", false, 7);
  auto table = tableWith({first});
  const auto cell =
      std::dynamic_pointer_cast<VELCheckboxCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  // Both lambdas read the cell afresh at every call, so the same check can be repeated after a
  // change.
  const auto shownImage = [&] {
    return std::dynamic_pointer_cast<platform::ImageView>(cell->accessoryView())->image();
  };
  const auto selected = [&] {
    return (cell->accessibilityTraits() & platform::AccessibilityTraitSelected) != 0;
  };
  const auto unchecked = shownImage();
  // Without an image here, the comparison after checking would pass for any image at all.
  ASSERT_TRUE(unchecked);
  EXPECT_FALSE(selected());

  first->setChecked(true);
  const auto checked = shownImage();
  EXPECT_NE(checked, unchecked) << "at once";
  EXPECT_TRUE(selected());

  cell->prepareForReuse();
  // The object changes after the link is cut, so the cell must still show the checked image and
  // the selected trait.
  first->setChecked(false);
  EXPECT_EQ(shownImage(), checked) << "the old object no longer reaches the cell";
  EXPECT_TRUE(selected());
  EXPECT_EQ(first->elementID(), 7);
}

TEST_F(VELTextCellTest, AttributedClassesShowTheirTextInAttributedLabels) {
  auto object = std::make_shared<VELTextCellObject>("Linked title");
  // Set before the table is built, because tableWith already creates the cell.
  object->setCellClass(&AttributedTitleCellClass::shared());
  auto table = tableWith({object});
  const auto cell = std::dynamic_pointer_cast<VELTextCell>(table->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  cell->layoutIfNeeded();

  const auto& attributed = cell->attributedTextLabel();
  EXPECT_EQ(cell->textLabel(), attributed);
  ASSERT_TRUE(attributed->attributedText());
  EXPECT_EQ(attributed->attributedText()->string(), u"Linked title");
  EXPECT_EQ(attributed->superview(), cell->contentView());
  EXPECT_GT(attributed->frame().size.height, 0) << "measured as an attributed string";
  // The cast names the base class's textLabel, the plain label, which must stay hidden so that the
  // title does not show twice.
  EXPECT_TRUE(static_cast<platform::TableViewCell&>(*cell).textLabel()->isHidden());

  EXPECT_FALSE(std::dynamic_pointer_cast<LMAttributedLabel>(cell->detailTextLabel()))
      << "the detail stays plain";
}

}  // namespace
