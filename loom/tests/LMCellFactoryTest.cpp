/*
 * Checks how LMCellFactory gets from a model object to a table cell: which cell class it picks,
 * under which reuse identifier, in which style and with what row height. The test rows name a cell
 * class, and the cells made from it record the objects they are given, so a test can see what a
 * cell has shown. Static operations go by what the object itself names, while a factory instance
 * also has a map from object classes to cell classes, which it fills further as it looks classes
 * up. The table is one row high, so that scrolling can empty it.
 */
#include "loom/LMCellFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loom/LMCell.h"
#include "loom/LMCellObject.h"
#include "loom/LMDrawRectBlockCell.h"
#include "loom/LMDrawRectBlockCellObject.h"
#include "loom/LMSubtitleCellObject.h"
#include "loom/LMTableViewModel.h"
#include "loom/LMTextCell.h"
#include "loom/tests/LoomModelTestSupport.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/TableView.h"

namespace {

using platform::IndexPath;
using platform::TableViewCellStyle;

// A cell that records the objects it is given; its class may ask for per-object-class reuse.
class RecordingCell : public platform::TableViewCell, public loomtest::ObjectRecorder<LMCell> {
 public:
  // Stands for the cell class at run time. It passes itself to each cell it makes, so that the
  // cell can report it as its metadata.
  class Class : public loomtest::NamedCellClass<LMCellClass> {
   public:
    using NamedCellClass::NamedCellClass;
    const ViewClass* superclass() const override { return &TableViewCellClass::shared(); }
    std::shared_ptr<platform::TableViewCell> makeCell(TableViewCellStyle style,
                                                      std::string identifier) const override {
      return View::make<RecordingCell>({0, 0, 320, 44}, *this, style, std::move(identifier));
    }
  };

  RecordingCell(const Class& cellClass, TableViewCellStyle style, std::string identifier)
      : TableViewCell(style, std::move(identifier)), cellClass(cellClass) {}
  const platform::ViewClass& metadata() const override { return cellClass; }

  // A reference and not a copy, so the class object must outlive the cell. The two constants below
  // do, as they last until the program ends.
  const Class& cellClass;
};

// The second argument answers whether cells are reused per object class. With no answer the
// identifier is the bare name; with true the object's class name is added to it.
const RecordingCell::Class kShared("SharedCell", std::nullopt);
const RecordingCell::Class kPerClass("PerClassCell", true);

// A row of the test's own classes that names a cell class.
template <class Base>
class Shown : public Base, public LMCellObjectProtocol {
 public:
  Shown(std::string name, const platform::TableViewCellClass* cellClass)
      : Base(std::move(name)), cellClass_(cellClass) {}
  const platform::TableViewCellClass* cellClass() const override { return cellClass_; }

 private:
  // Not owned: the cell class must outlive the row.
  const platform::TableViewCellClass* cellClass_;
};

class LMCellFactoryTest : public ::testing::Test {
 protected:
  LMCellFactoryTest() { ui.window->addSubview(table); }

  // Gives null for a null cell and for a cell of another type.
  std::shared_ptr<RecordingCell> recording(const std::shared_ptr<platform::TableViewCell>& cell) {
    return std::dynamic_pointer_cast<RecordingCell>(cell);
  }

  // Sends a cell back to the table's reuse pool by showing it and then scrolling it away.
  void recycle(const std::vector<LMObjectPtr>& rows) {
    // Held in the fixture, so that the model is still alive when this returns and the table goes
    // on using it.
    model = std::make_shared<LMTableViewModel>(rows, LMCellFactory::classDelegate());
    table->setDataSource(model);
    table->reloadData();
    table->layoutIfNeeded();
    // With rows 44 high, four rows move the content by 176, past the last of them. Both layout
    // passes are needed: the one before makes the cells, and the one after lets go of those that
    // are out of sight.
    table->setContentOffset({0, 44.0f * static_cast<float>(rows.size())});
    table->layoutIfNeeded();
  }

  loomtest::UiFixture ui;
  std::shared_ptr<platform::TableView> table =
      platform::View::make<platform::TableView>({0, 0, 320, 44});
  std::shared_ptr<LMTableViewModel> model;
};

TEST_F(LMCellFactoryTest, ReuseIdentifiersKeepObjectClassesApartWhenTheCellAsks) {
  const auto row = std::make_shared<Shown<loomtest::Row>>("row", &kPerClass);
  const auto special = std::make_shared<Shown<loomtest::SpecialRow>>("special", &kPerClass);
  EXPECT_EQ(LMCellFactory::cellWithClass(kPerClass, *table, row)->reuseIdentifier(),
            "PerClassCell.Row");
  EXPECT_EQ(LMCellFactory::cellWithClass(kPerClass, *table, special)->reuseIdentifier(),
            "PerClassCell.SpecialRow");
  EXPECT_EQ(LMCellFactory::cellWithClass(kShared, *table, special)->reuseIdentifier(),
            "SharedCell");

  // A cell that left the screen comes back only for an object of its class.
  std::vector<LMObjectPtr> rows = {row};
  for (int i = 0; i < 3; ++i)
    rows.push_back(std::make_shared<Shown<loomtest::Row>>("r", &kPerClass));
  recycle(rows);
  // The pool has cells under "PerClassCell.Row" alone, so a SpecialRow finds none there. The new
  // cell's record holds this one object and nothing from before.
  const auto first = recording(LMCellFactory::cellWithClass(kPerClass, *table, special));
  EXPECT_TRUE(first->shown == std::vector<std::string>{"special"}) << "a new cell";
  const auto reused = recording(LMCellFactory::cellWithClass(kPerClass, *table, row));
  EXPECT_EQ(reused->shown.front(), "row") << "a cell that showed a Row before";
  EXPECT_EQ(reused->shown.back(), "row");
}

TEST_F(LMCellFactoryTest, NewCellsTakeTheObjectsStyle) {
  EXPECT_EQ(
      LMCellFactory::classCellForObject(*table, LMTitleCellObject::objectWithTitle("t"))->style(),
      TableViewCellStyle::Default);
  const auto subtitled = LMCellFactory::classCellForObject(
      *table, LMSubtitleCellObject::objectWithTitle("title", "subtitle"));
  EXPECT_EQ(subtitled->style(), TableViewCellStyle::Subtitle);
  EXPECT_EQ(subtitled->textLabel()->text(), "title");
  EXPECT_EQ(subtitled->detailTextLabel()->text(), "subtitle");
  EXPECT_EQ(subtitled->selectionStyle(), platform::TableViewCellSelectionStyle::None);
  // Reuse has to clear both texts, or a cell could show the previous object's subtitle under a new
  // title.
  std::dynamic_pointer_cast<LMTextCell>(subtitled)->prepareForReuse();
  EXPECT_EQ(subtitled->textLabel()->text(), "");
  EXPECT_EQ(subtitled->detailTextLabel()->text(), "");

  // An object that names no cell class gets null and no default cell, so callers must check.
  EXPECT_EQ(LMCellFactory::classCellForObject(*table, loomtest::row("names no cell")), nullptr);
}

TEST_F(LMCellFactoryTest, RowHeightsComeFromTheCellClassWhenAboveZero) {
  // The fallback for rows whose cell class gives no height above zero.
  table->setRowHeight(50);
  constexpr float kTableWidth = 320;
  const auto drawn = [](float height) {
    // The same block draws and measures, and its result is taken as the height. The case with the
    // table's width returns the width of the rectangle it is given, which shows that measuring
    // passes the real width, 320.
    return LMDrawRectBlockCellObject::objectWithBlock(
        [height](const platform::Rect& rect, const std::any&, platform::TableViewCell* cell) {
          // No cell exists while heights are measured, so a block must not count on one.
          EXPECT_EQ(cell, nullptr);
          return height == kTableWidth ? rect.width() : height;
        },
        {});
  };
  const LMTableViewModel heights(
      std::vector<LMObjectPtr>{drawn(0), drawn(-0.5f), drawn(80), drawn(kTableWidth),
                               LMTitleCellObject::objectWithTitle("t")},
      {});
  // 0 and -0.5 are not above zero and give way to the table's 50, as does the title row. 80 and
  // 320 are used as they are.
  const std::vector<float> expected = {50, 50, 80, 320, 50};
  LMCellFactory factory;
  // The factory has no mappings here, so the static and the instance operation must agree on each
  // row.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto path = IndexPath::forRow(static_cast<int>(i), 0);
    EXPECT_EQ(LMCellFactory::classHeightForRowAtIndexPath(*table, path, heights), expected[i]) << i;
    EXPECT_EQ(factory.heightForRowAtIndexPath(*table, path, heights), expected[i]) << i;
  }
}

TEST_F(LMCellFactoryTest, MappingsServeSubclassesAndRememberClassesWithout) {
  LMCellFactory factory;
  // Only Row is mapped. The lookup for a SpecialRow climbs to that superclass and then stores the
  // answer under SpecialRow as well.
  factory.mapObjectClass(loomtest::Row::classObject(), kShared);
  const auto special = std::make_shared<loomtest::SpecialRow>("special");
  EXPECT_EQ(factory.cellClassFromObject(special), &kShared);
  EXPECT_EQ(factory.objectToCellMap().at(&loomtest::SpecialRow::classObject()), &kShared)
      << "cached under the subclass";

  // A mapping beats the class the object names.
  const auto named = std::make_shared<Shown<loomtest::Row>>("named", &kPerClass);
  EXPECT_EQ(factory.cellClassFromObject(named), &kShared);
  // The class an object names beats a superclass mapping.
  factory.mapObjectClass(LMTitleCellObject::classObject(), kPerClass);
  // The subtitle class is reached by the mapping for its superclass, yet the class named by the
  // object is taken. Together with the check above, this sets the order: the object's own class in
  // the map, then the named class, then superclasses.
  EXPECT_EQ(factory.cellClassFromObject(LMSubtitleCellObject::objectWithTitle("t", "s")),
            &LMTextCellClass::shared());

  // A class without one is remembered as none, and none is never a class.
  const auto plain = std::make_shared<LMCellObject>();
  EXPECT_EQ(factory.cellClassFromObject(plain), nullptr);
  // The class has an entry even though it has no cell, so finding a key in the map does not mean
  // there is a cell class.
  EXPECT_TRUE(factory.objectToCellMap().contains(&LMCellObject::classObject()));
  EXPECT_EQ(factory.cellClassFromObject(std::make_shared<LMCellObject>()), nullptr);
  EXPECT_EQ(factory.cellForTableView(*std::make_shared<LMTableViewModel>(), *table, {}, plain),
            nullptr);
  // ...unless the object names one itself.
  EXPECT_EQ(factory.cellClassFromObject(LMCellObject::objectWithCellClass(&kPerClass)), &kPerClass);
  EXPECT_EQ(factory.cellClassFromObject(nullptr), nullptr);

  const auto cell = recording(
      factory.cellForTableView(*std::make_shared<LMTableViewModel>(), *table, {}, special));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->shown, std::vector<std::string>{"special"});
}

// The block view gets its cell and hands it to the block when drawing, which the suffix in the
// recorded text shows. The payload travels as std::any and must be cast back to exactly the type
// stored, or the cast throws.
TEST_F(LMCellFactoryTest, DrawRectBlockCellsDrawTheObjectsBlock) {
  std::vector<std::string> drawnWith;
  const auto object = LMDrawRectBlockCellObject::objectWithBlock(
      [&](const platform::Rect&, const std::any& value, platform::TableViewCell* cell) {
        drawnWith.push_back(std::any_cast<std::string>(value) + (cell ? " in a cell" : ""));
        return 0.0f;
      },
      std::string("payload"));
  const auto cell = std::dynamic_pointer_cast<LMDrawRectBlockCell>(
      LMCellFactory::classCellForObject(*table, object));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->style(), TableViewCellStyle::Default);
  // The block does all the drawing, so the standard text label is kept out of the view tree.
  EXPECT_EQ(cell->textLabel()->superview(), nullptr);
  EXPECT_EQ(cell->blockView()->superview(), cell->contentView());
  EXPECT_EQ(cell->blockView()->cell(), cell);
  // Called by hand, so the block runs once and the record has exactly one entry.
  cell->blockView()->drawRect(cell->blockView()->bounds());
  EXPECT_EQ(drawnWith, std::vector<std::string>{"payload in a cell"});
}

}  // namespace
