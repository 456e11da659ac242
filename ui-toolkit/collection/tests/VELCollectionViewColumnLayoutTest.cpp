/*
 * Checks the frames, indexes, content size and invalidation of the column layout. A test describes
 * its sections as a table of Section values, which Cards serves to the collection view as data
 * source and to the layout as delegate. layOut() hands the table over and prepares the layout
 * directly, and cardFrames() reads the visible frames back. The layout object lives as long as the
 * test, so a setting made on it stays in force for later calls of layOut() in the same test.
 */
#include "ui-toolkit/collection/VELCollectionViewColumnLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "ui-toolkit/collection/VELCollectionViewColumnLayoutDelegate.h"
#include "ui-toolkit/collection/VELCollectionViewMarkerCells.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

namespace {

using platform::CollectionView;
using platform::CollectionViewCell;
using platform::CollectionViewCellClass;
using platform::EdgeInsets;
using platform::IndexPath;
using platform::Rect;

enum class Kind { Cards, BeginColumn, BeginMasonry };

struct Section {
  Kind kind = Kind::Cards;
  // Frame heights of the items; empty answers leave the layout's item height.
  std::vector<float> heights;
  // Empty means no answer, which leaves the choice of column to the layout.
  std::optional<std::int32_t> column;
  // The number of columns to cover, where 0 takes all of them: from column 0 of two it gives a
  // card 300 wide.
  std::optional<std::int32_t> span;
  std::optional<std::int32_t> indexType;
};

Section cards(std::vector<float> heights) {
  Section section;
  section.heights = std::move(heights);
  return section;
}
Section card(float height) {
  return cards({height});
}
// Leaves the heights empty, since a marker takes no room; Cards still reports one item for it.
Section marker(Kind kind) {
  Section section;
  section.kind = kind;
  return section;
}
const Section kColumn = marker(Kind::BeginColumn);
const Section kMasonry = marker(Kind::BeginMasonry);

// Sections described by the table; heights are answered net of the card insets, so the frames
// come out at the heights written.
class Cards : public platform::CollectionViewDataSource,
              public VELCollectionViewColumnLayoutDelegate {
 public:
  static constexpr const char* kCell = "Card";

  std::optional<std::int32_t> numberOfSections(CollectionView& /*view*/) override {
    return static_cast<std::int32_t>(sections.size());
  }
  std::int32_t numberOfItemsInSection(CollectionView& /*view*/, std::int32_t section) override {
    const auto& entry = at(section);
    // A marker needs one item, so that there is a path for which the layout can ask the cell
    // class. A card section without heights has no items.
    return entry.kind == Kind::Cards ? static_cast<std::int32_t>(entry.heights.size()) : 1;
  }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                             const IndexPath& path) override {
    return view.dequeueReusableCellWithReuseIdentifier(kCell, path);
  }

  const CollectionViewCellClass* cellClassForItemAtIndexPath(CollectionView& /*view*/,
                                                             VELCollectionViewColumnLayout&,
                                                             const IndexPath& path) override {
    // The class returned here is what makes a section a marker for the layout. The cells
    // themselves are dequeued under one identifier for all sections.
    switch (at(path.section).kind) {
      case Kind::BeginColumn:
        return &VELCollectionViewBeginColumnCell::Class::shared();
      case Kind::BeginMasonry:
        return &VELCollectionViewBeginMasonryCell::Class::shared();
      case Kind::Cards:
        break;
    }
    return &CollectionViewCellClass::shared();
  }
  std::optional<float> heightForItemAtIndexPath(CollectionView& /*view*/,
                                                VELCollectionViewColumnLayout& /*layout*/,
                                                float cellWidth, const IndexPath& path) override {
    // Recorded before either way of answering, so tests can check the width offered whichever
    // height is returned.
    askedWidths.push_back(cellWidth);
    // A set content height goes back as it is, for all items, so the layout's added border shows
    // in the frames.
    if (contentHeight) return contentHeight;
    const auto& entry = at(path.section);
    // Takes off the border that the layout adds again. A lone card(100) answers 100 less top and
    // bottom border; in cards({30, 40}) the first item loses only the top border and the second
    // only the bottom one. For a marker, at() would throw on the empty heights, so its height must
    // not be asked for while contentHeight is empty.
    const auto insets = VELCollectionViewLayoutAttributes::cellInsetsForItem(
        path.item(), static_cast<std::int32_t>(entry.heights.size()));
    return entry.heights.at(static_cast<std::size_t>(path.item())) - insets.top - insets.bottom;
  }
  std::optional<std::int32_t> columnIndexTypeForSection(CollectionView& /*view*/,
                                                        VELCollectionViewColumnLayout& /*layout*/,
                                                        std::int32_t section) override {
    return at(section).indexType;
  }
  std::optional<std::int32_t> columnIndexForSection(CollectionView& /*view*/,
                                                    VELCollectionViewColumnLayout& /*layout*/,
                                                    std::int32_t section,
                                                    std::int32_t /*numberOfColumns*/) override {
    return at(section).column;
  }
  std::optional<std::int32_t> columnSpanForSection(CollectionView& /*view*/,
                                                   VELCollectionViewColumnLayout& /*layout*/,
                                                   std::int32_t section,
                                                   std::int32_t /*numberOfColumns*/) override {
    return at(section).span;
  }

  std::vector<Section> sections;
  std::optional<float> contentHeight;
  std::vector<float> askedWidths;

 private:
  const Section& at(std::int32_t section) const {
    return sections.at(static_cast<std::size_t>(section));
  }
};

class VELCollectionViewColumnLayoutTest : public ::testing::Test {
 protected:
  VELCollectionViewColumnLayoutTest() {
    // Registered before any layout, because each cell is dequeued under this identifier.
    view->registerClass(CollectionViewCellClass::shared(), Cards::kCell);
    view->setDataSource(model);
    view->setDelegate(model);
  }

  // The new table has to be in place before reloadData(), which makes the view drop its old
  // counts. The layout is then invalidated and prepared by hand, so its results can be read
  // without a layout pass of the view.
  void layOut(std::vector<Section> sections) {
    model->sections = std::move(sections);
    view->reloadData();
    layout->invalidateLayout();
    layout->prepareLayout();
  }
  // Frames of the visible items, in section and item order.
  std::vector<Rect> cardFrames() const {
    std::vector<Rect> frames;
    for (const auto& attributes : layout->layoutAttributesForElementsInRect(kEverything)) {
      // Markers have attributes too, but hidden ones, and are left out here.
      if (!attributes->isHidden()) frames.push_back(attributes->frame());
    }
    return frames;
  }

  // Larger than any content laid out in these tests, so a query with it finds all the elements
  // that the layout reports.
  static constexpr Rect kEverything{{0, 0}, {10000, 10000}};
  veltest::UiFixture ui;
  std::shared_ptr<Cards> model = std::make_shared<Cards>();
  // Declared before the view, whose initializer takes the layout.
  std::shared_ptr<VELCollectionViewColumnLayout> layout =
      std::make_shared<VELCollectionViewColumnLayout>();
  std::shared_ptr<CollectionView> view =
      platform::View::make<CollectionView>(Rect(0, 0, 320, 568), layout);
};

// The column count is an expected result and not a setting: the cases differ only in their
// sections.
struct PlacementCase {
  std::string name;
  std::vector<Section> sections;
  std::int32_t columns;
  std::vector<Rect> frames;
};

// The phone's 320 points with the defaults: content 300 wide, columns 145 wide at x 10 and 165.
TEST_F(VELCollectionViewColumnLayoutTest, PlacesSectionsInColumns) {
  auto spanAll = card(20);
  spanAll.column = 0;
  spanAll.span = 0;
  // No case has more than three columns, so an answer of 5 is out of range and has to be ignored.
  auto outOfRange = card(20);
  outOfRange.column = 5;
  // In its case the previous card fills the right column down to 130, so this one starts at 140
  // there, although the left column ends higher, at 110.
  auto samePrevious = card(20);
  samePrevious.indexType = VELCollectionViewColumnLayoutDelegate::kColumnIndexTypeSameAsPrevious;
  // With a span but no column the layout must find the start itself; two of two columns leave only
  // column 0, below the taller end at 110.
  auto spanTwoFromShortest = card(20);
  spanTwoFromShortest.span = 2;

  // Cards lie 10 points apart: in the first case the right column ends at 10 + 50 = 60, so the
  // third card starts at 70. Three columns share 300 - 2 * 10 = 280 points, which gives whole
  // widths of 93 and x at 10, 113 and 216. The full span starts at 120, below the column that ends
  // at 110, and ends at 140. The card after it stays in the second marker's column at x 165; a
  // choice among equal columns would have taken the left one.
  const std::vector<PlacementCase> cases = {
      {"masonry from the start: the third card goes below the shorter second",
       {card(100), card(50), card(80)},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 50}, {165, 70, 145, 80}}},
      {"equal columns: the leftmost",
       {card(50), card(50), card(30)},
       2,
       {{10, 10, 145, 50}, {165, 10, 145, 50}, {10, 70, 145, 30}}},
      {"fixed columns by markers",
       {kColumn, card(100), kColumn, card(50), card(40)},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 50}, {165, 70, 145, 40}}},
      {"a marker after the first section does not count",
       {card(100), kColumn, card(50)},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 50}}},
      {"three fixed columns",
       {kColumn, card(50), kColumn, card(50), kColumn, card(50)},
       3,
       {{10, 10, 93, 50}, {113, 10, 93, 50}, {216, 10, 93, 50}}},
      {"items of a section touch",
       {cards({30, 40}), card(20)},
       2,
       {{10, 10, 145, 30}, {10, 40, 145, 40}, {165, 10, 145, 20}}},
      {"a full span starts below the taller column and ends masonry",
       {kColumn, card(100), kColumn, card(50), spanAll, card(30)},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 50}, {10, 120, 300, 20}, {165, 150, 145, 30}}},
      {"an out-of-range column answer takes the shortest column",
       {kColumn, card(100), kColumn, card(50), outOfRange},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 50}, {165, 70, 145, 20}}},
      {"same column as the previous section",
       {card(100), card(120), samePrevious},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 120}, {165, 140, 145, 20}}},
      {"a masonry marker after fixed columns",
       {kColumn, card(100), kColumn, card(50), kMasonry, card(20), card(20)},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 50}, {165, 70, 145, 20}, {165, 100, 145, 20}}},
      {"a span without a column starts where it reaches least far down",
       {card(100), card(50), spanTwoFromShortest},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 50}, {10, 120, 300, 20}}},
      {"more column markers after masonry fall to the shortest column",
       {kColumn, card(100), kColumn, card(50), kMasonry, kColumn, card(20)},
       2,
       {{10, 10, 145, 100}, {165, 10, 145, 50}, {165, 70, 145, 20}}},
  };
  // All cases run on one layout object, so each also checks that no columns are left over from the
  // case before. SCOPED_TRACE puts the case's name into a failure message.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    layOut(test.sections);
    EXPECT_EQ(layout->numberOfColumns(), test.columns);
    EXPECT_EQ(cardFrames(), test.frames);
  }
}

TEST_F(VELCollectionViewColumnLayoutTest, MarkersGetHiddenEntriesAndCountOnce) {
  // Sections 0 and 2 are markers, 1 and 3 hold cards. Attributes are indexed across sections with
  // one entry for each marker: 0 for the first marker, 1 and 2 for the two cards, 3 for the second
  // marker and 4 for the last card.
  layOut({kColumn, cards({30, 40}), kColumn, card(20)});
  // forItem() takes the item first and the section second, so this is the marker in section 2.
  const auto marker = layout->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 2));
  ASSERT_TRUE(marker);
  EXPECT_TRUE(marker->isHidden());
  EXPECT_EQ(layout->layoutAttributesForElementsInRect(kEverything).size(), 3u)
      << "markers take no room";
  EXPECT_EQ(layout->layoutAttributesIndexForItemAtIndexPath(IndexPath::forItem(1, 1)), 2);
  EXPECT_EQ(layout->layoutAttributesIndexForItemAtIndexPath(IndexPath::forItem(0, 3)), 4);
  // Column indexes count from 0 and follow the markers: the first marker opens column 0, the
  // second column 1.
  EXPECT_EQ(layout->columnIndexForItemAtIndexPath(IndexPath::forItem(1, 1)), 0);
  EXPECT_EQ(layout->columnIndexForItemAtIndexPath(IndexPath::forItem(0, 3)), 1);

  const auto item = std::dynamic_pointer_cast<VELCollectionViewLayoutAttributes>(
      layout->layoutAttributesForItemAtIndexPath(IndexPath::forItem(1, 1)));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->numberOfItems(), 2);
  // The second item starts right where the first ends, at 10 + 30 = 40, with no gap inside a
  // section.
  EXPECT_EQ(item->frame(), Rect(10, 40, 145, 40));
  // Section 1 has items 0 and 1 only; a path beyond them gives null.
  EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath(IndexPath::forItem(2, 1)), nullptr);
}

TEST_F(VELCollectionViewColumnLayoutTest, InsetsAndSpacing) {
  // The insets run top, left, bottom, right. The width left is 320 - 5 - 15 = 300, and less the
  // gap of 20 it makes two columns of 140 at x 5 and 5 + 140 + 20 = 165. The third card goes below
  // the shorter column, at 20 + 50 + 4 = 74.
  layout->setContentInsets({20, 5, 30, 15});
  layout->setSpaceBetweenColumns(20);
  layout->setVerticalSpaceBetweenItems(4);
  layOut({card(100), card(50), card(10)});
  EXPECT_EQ(cardFrames(),
            (std::vector<Rect>{{5, 20, 140, 100}, {165, 20, 140, 50}, {165, 74, 140, 10}}));
  // The taller column sets the height; the gap between items is not added after the last card.
  EXPECT_EQ(layout->collectionViewContentSize(), (platform::Size{320, 20 + 100 + 30}));
}

TEST_F(VELCollectionViewColumnLayoutTest, InsetsAndSpacingSettersInvalidate) {
  layOut({card(100)});
  view->layoutIfNeeded();
  ASSERT_TRUE(layout->isValid());
  // A new item height or vertical gap leaves the layout valid, while content insets and the gap
  // between columns, which change the column widths, make it invalid.
  layout->setItemHeight(20);
  layout->setVerticalSpaceBetweenItems(4);
  EXPECT_TRUE(layout->isValid());
  layout->setContentInsets({});
  EXPECT_FALSE(layout->isValid());
  // Makes the layout valid again, so that the next expectation tests the column gap alone.
  view->layoutIfNeeded();
  layout->setSpaceBetweenColumns(4);
  EXPECT_FALSE(layout->isValid());
}

// Content heights are asked for the width inside the card border and come back with the border
// added, rounded; a section of three keeps the top border on its first item only.
TEST_F(VELCollectionViewColumnLayoutTest, ItemHeightsAddCardInsets) {
  model->contentHeight = 40;
  layOut({cards({0, 0, 0})});
  // The side borders take 3 points together: 145 - 3 = 142.
  EXPECT_EQ(model->askedWidths, (std::vector<float>{142, 142, 142}));
  // The top border brings the first item from 40 to 42 after rounding, the middle item has no
  // border to add, and the bottom border brings the last to 42. The items start at 10, 10 + 42 =
  // 52 and 52 + 40 = 92.
  EXPECT_EQ(cardFrames(),
            (std::vector<Rect>{{10, 10, 145, 42}, {10, 52, 145, 40}, {10, 92, 145, 42}}));

  model->contentHeight.reset();
  // Without a delegate nobody answers for heights, so the layout falls back on its own item height
  // and rounds 33.4 to 33. The data source stays set and still reports the card.
  view->setDelegate(std::weak_ptr<platform::CollectionViewDelegate>());
  layout->setItemHeight(33.4f);
  layOut({card(0)});
  EXPECT_EQ(cardFrames(), (std::vector<Rect>{{10, 10, 145, 33}}));
}

TEST_F(VELCollectionViewColumnLayoutTest, EmptyCollectionHasNoColumns) {
  // Without sections the content size is zero in both directions: the insets are not counted.
  layOut({});
  EXPECT_EQ(layout->numberOfColumns(), 0);
  EXPECT_TRUE(layout->layoutAttributesForElementsInRect(kEverything).empty());
  EXPECT_EQ(layout->collectionViewContentSize(), (platform::Size{0, 0}));
}

// The collection view already has the new bounds when it asks: the layout compares them with
// those it laid out for.
TEST_F(VELCollectionViewColumnLayoutTest, InvalidatesWhenTheSizeChanges) {
  // Set without layOut(), since here the view's own layout pass has to prepare the layout.
  model->sections = {card(100), card(50)};
  view->layoutIfNeeded();
  // Only the origin differs, as it does while scrolling, so the prepared frames stay good. In the
  // next line the height alone changes, and that is enough to invalidate.
  EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange(Rect(0, 300, 320, 568)));
  EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange(Rect(0, 0, 320, 400)));

  view->setFrame(Rect(0, 0, 768, 1024));
  EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange(view->bounds()));
  view->layoutIfNeeded();
  // Two columns at the new width: (768 - 20 - 10) / 2 = 369, the second at 10 + 369 + 10 = 389.
  EXPECT_EQ(cardFrames(), (std::vector<Rect>{{10, 10, 369, 100}, {389, 10, 369, 50}}));
  EXPECT_EQ(layout->collectionViewContentSize().width, 768);
  // The pass above laid out for the new size, so the same bounds no longer count as a change.
  EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange(view->bounds()));
}

}  // namespace
