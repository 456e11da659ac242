/*
 * Checks the geometry of the flow layout: how items are broken into lines, where headers and
 * footers go, which elements a rectangle meets, and when a resize forces a new layout. A model
 * supplies the section counts and sizes, a collection view supplies the width, and the tests read
 * the resulting attributes from the view or the layout. The later tests cover the attributes used
 * for appearing and disappearing items, and a layout subclass whose metadata makes the base layout
 * create a richer attributes type.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CollectionViewTestSupport.h"
#include "platform/ui/CollectionView.h"

namespace platform {
namespace {

using testing::Model;

void expectFrame(const std::shared_ptr<CollectionViewLayoutAttributes>& attributes,
                 const Rect& expected) {
  // Guards the dereference below. A failed assertion leaves only this helper, so the calling test
  // goes on with its next item.
  ASSERT_TRUE(attributes);
  EXPECT_TRUE(attributes->frame().equalTo(expected))
      << attributes->description() << " expected " << expected.description();
}

// One row of the table: the layout's settings, then the frames they must give. An empty `headers`
// or `footers` means that no attributes may exist for that kind; otherwise there is one frame per
// section.
struct FlowCase {
  const char* name;
  float width;
  std::vector<std::int32_t> itemCounts;
  std::vector<Size> sizes;  // per item number; empty: the layout's item size 100 × 50
  float interitemSpacing;
  float lineSpacing;
  EdgeInsets inset;
  float headerHeight;
  float footerHeight;
  std::vector<Rect> items;  // of every section, in order
  std::vector<Rect> headers;
  std::vector<Rect> footers;
  float contentHeight;
};

TEST(CollectionViewFlowLayoutTest, PlacesItemsInLinesWithinInsetsUnderHeaders) {
  // In the case with insets, the usable width is 320 - 10 - 10 = 300: two items of 140 go to its
  // edges at 10 and 170, and the lone third sits at 10 + (300 - 140) / 2 = 90. Downwards, the
  // header of 30 and the top inset of 5 give 35, the next line starts at 35 + 40 + 20 = 95, and
  // the footer at 95 + 40 + 15 = 150. In the case with an empty section, the second header starts
  // at 30 + 2 × 48 + 8 = 134 and the content ends at 134 + 30 + 8 = 172.
  const FlowCase cases[] = {
      // Three fit exactly; the last line's two are spread to both edges.
      {"spread lines",
       320,
       {5},
       {},
       10,
       10,
       {},
       0,
       0,
       {{0, 0, 100, 50},
        {110, 0, 100, 50},
        {220, 0, 100, 50},
        {0, 60, 100, 50},
        {220, 60, 100, 50}},
       {},
       {},
       110},
      // Insets and spacings; a lone item on a line is centred; header and footer span the view.
      {"insets, header, footer",
       320,
       {3},
       {{140, 40}, {140, 40}, {140, 40}},
       10,
       20,
       {5, 10, 15, 10},
       30,
       20,
       {{10, 35, 140, 40}, {170, 35, 140, 40}, {90, 95, 140, 40}},
       {{0, 0, 320, 30}},
       {{0, 150, 320, 20}},
       170},
      // Items of a line are centred on its middle.
      {"mixed heights",
       210,
       {2},
       {{100, 40}, {100, 60}},
       10,
       10,
       {},
       0,
       0,
       {{0, 10, 100, 40}, {110, 0, 100, 60}},
       {},
       {},
       60},
      // Full-width rows without spacing; an empty section keeps its header and insets.
      {"rows and an empty section",
       320,
       {2, 0},
       {{320, 48}, {320, 48}},
       0,
       0,
       {0, 0, 8, 0},
       30,
       0,
       {{0, 30, 320, 48}, {0, 78, 320, 48}},
       {{0, 0, 320, 30}, {0, 134, 320, 30}},
       {},
       172},
      // An item wider than the view still gets a line of its own.
      {"too wide",
       100,
       {2},
       {{150, 20}, {50, 20}},
       10,
       5,
       {},
       0,
       0,
       {{-25, 0, 150, 20}, {25, 25, 50, 20}},
       {},
       {},
       45},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = std::make_shared<Model>();
    for (const std::int32_t count : c.itemCounts)
      model->sections.emplace_back(static_cast<std::size_t>(count), "x");
    model->sizes = c.sizes;
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({100, 50});
    layout->setMinimumInteritemSpacing(c.interitemSpacing);
    layout->setMinimumLineSpacing(c.lineSpacing);
    layout->setSectionInset(c.inset);
    // Only the height is given. The expected frames still span the view, so the width of 0 is not
    // used for a layout that runs downwards.
    layout->setHeaderReferenceSize({0, c.headerHeight});
    layout->setFooterReferenceSize({0, c.footerHeight});
    // No cells are registered and no layout pass is forced: asking for attributes is enough to
    // have the layout computed.
    auto view = View::make<CollectionView>({0, 0, c.width, 400}, layout);
    view->setDataSource(model);
    view->setDelegate(model);

    // Runs on across sections, because `items` is one flat list. `at` throws if the layout is
    // asked for more items than the row lists, and the check after the loop catches rows that list
    // too many.
    std::size_t index = 0;
    for (std::int32_t section = 0; section < static_cast<std::int32_t>(c.itemCounts.size());
         ++section)
      for (std::int32_t item = 0; item < c.itemCounts[static_cast<std::size_t>(section)]; ++item)
        expectFrame(view->layoutAttributesForItemAtIndexPath(IndexPath::forItem(item, section)),
                    c.items.at(index++));
    EXPECT_EQ(index, c.items.size());
    const auto supplementary = [&](std::string_view kind, const std::vector<Rect>& frames) {
      for (std::int32_t section = 0; section < static_cast<std::int32_t>(c.itemCounts.size());
           ++section) {
        const auto attributes = layout->layoutAttributesForSupplementaryViewOfKind(
            kind, IndexPath::forItem(0, section));
        if (frames.empty())
          EXPECT_FALSE(attributes) << kind << " of zero height";
        else
          expectFrame(attributes, frames.at(static_cast<std::size_t>(section)));
      }
    };
    supplementary(kCollectionElementKindSectionHeader, c.headers);
    supplementary(kCollectionElementKindSectionFooter, c.footers);
    // The content keeps the view's width even in the last case, where an item of 150 overhangs a
    // view of 100 by 25 on each side.
    EXPECT_EQ(layout->collectionViewContentSize(), (Size{c.width, c.contentHeight}));
  }
}

TEST(CollectionViewFlowLayoutTest, ElementsInRectIncludeCollapsedItemsAndOnlyThose) {
  auto model = std::make_shared<Model>();
  model->sections = {{"a", "b", "c", "d"}};
  // b is collapsed to no height, as a hidden row is.
  model->sizes = {{320, 50}, {320, 0}, {320, 50}, {320, 50}};
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setMinimumLineSpacing(0);
  layout->setHeaderReferenceSize({0, 20});
  auto view = View::make<CollectionView>({0, 0, 320, 400}, layout);
  testing::registerViews(*view);
  view->setDataSource(model);
  view->setDelegate(model);
  view->layoutIfNeeded();

  // Turns the attributes met by a rectangle into readable names. An empty element kind marks an
  // item, which is named by its model value.
  const auto names = [&](const Rect& rect) {
    std::vector<std::string> found;
    for (const auto& attributes : layout->layoutAttributesForElementsInRect(rect))
      found.push_back(attributes->representedElementKind().empty()
                          ? model->valueAt(attributes->indexPath())
                          : "header");
    return found;
  };
  // Header 0–20, a 20–70, b at 70, c 70–120, d 120–170.
  EXPECT_EQ(names({0, 0, 320, 400}), (std::vector<std::string>{"header", "a", "b", "c", "d"}));
  // The flat item b at 70 belongs to the rectangle that starts there, while a, which ends at 70,
  // does not.
  EXPECT_EQ(names({0, 70, 320, 50}), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(names({0, 120, 320, 10}), (std::vector<std::string>{"d"})) << "touching is not meeting";
  // The rectangle ends at 70, so b is left out this time: a collapsed item counts at a rectangle's
  // start but not at its end.
  EXPECT_EQ(names({0, 20, 320, 50}), (std::vector<std::string>{"a"}));
}

TEST(CollectionViewFlowLayoutTest, AWidthChangeRelaysTheLinesAndAHeightChangeDoesNot) {
  auto model = std::make_shared<Model>();
  model->sections = {{"a", "b", "c"}};
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setItemSize({100, 50});
  auto view = View::make<CollectionView>({0, 0, 320, 400}, layout);
  testing::registerViews(*view);
  view->setDataSource(model);
  view->layoutIfNeeded();
  // Lines are broken by width alone, so the same width of 320 with another height keeps the
  // layout.
  EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange({0, 0, 320, 300}));
  EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange({0, 0, 200, 400}));

  view->setFrame({0, 0, 220, 400});
  // Alone on its line, c is centred at (220 - 100) / 2 = 60, and the line starts at 50 + 10 = 60.
  view->layoutIfNeeded();
  // Two 100-wide items fit in 220: c moves to the second line.
  expectFrame(view->layoutAttributesForItemAtIndexPath(IndexPath::forItem(2, 0)),
              {60, 60, 100, 50});
}

TEST(CollectionViewFlowLayoutTest, AppearingAndDisappearingItemsFadeWhereTheLayoutsPutThem) {
  auto model = std::make_shared<Model>();
  model->sections = {{"a", "b"}};
  auto layout = std::make_shared<CollectionViewFlowLayout>();
  layout->setItemSize({320, 50});
  auto view = View::make<CollectionView>({0, 0, 320, 400}, layout);
  testing::registerViews(*view);
  view->setDataSource(model);
  view->layoutIfNeeded();

  model->sections = {{"b"}};
  // After the reload the layout has to know both arrangements: the old one for items that leave
  // and the new one for items that come.
  view->reloadData();
  view->layoutIfNeeded();
  // Item 1 no longer exists in the model, so this frame can only come from the layout before the
  // reload: the second row, at 50 + 10 = 60.
  const auto gone =
      layout->finalLayoutAttributesForDisappearingItemAtIndexPath(IndexPath::forItem(1, 0));
  expectFrame(gone, {0, 60, 320, 50});
  EXPECT_EQ(gone->alpha(), 0);
  const auto coming =
      layout->initialLayoutAttributesForAppearingItemAtIndexPath(IndexPath::forItem(0, 0));
  expectFrame(coming, {0, 0, 320, 50});
  EXPECT_EQ(coming->alpha(), 0);
  EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 0))->alpha(), 1)
      << "the layout's own attributes are not changed";
}

// A layout that keeps the item count of the section with every item, as card layouts do.
class CountedAttributes : public CollectionViewLayoutAttributes {
 public:
  // Describes the attributes type at run time. A layout that names this class gets its attributes
  // from `make`, and the link to the superclass is what lets `isSubclassOf` climb to the base.
  class Class : public CollectionViewLayoutAttributesClass {
   public:
    static const Class& shared() {
      // A function-local static gives one instance for the whole process, made on first use.
      static const Class metadata;
      return metadata;
    }
    std::string_view name() const override { return "CountedAttributes"; }
    const CollectionViewLayoutAttributesClass* superclass() const override {
      return &CollectionViewLayoutAttributesClass::shared();
    }

   protected:
    std::shared_ptr<CollectionViewLayoutAttributes> make() const override {
      return std::make_shared<CountedAttributes>();
    }
  };

  const CollectionViewLayoutAttributesClass& metadata() const override { return Class::shared(); }
  // Copies through the full type, so `numberOfItems` goes along; a base-class copy would lose it.
  std::shared_ptr<CollectionViewLayoutAttributes> copy() const override {
    return std::make_shared<CountedAttributes>(*this);
  }
  // The base comparison must come first: it rejects attributes of another class, and only then is
  // the cast to `CountedAttributes` valid.
  bool isEqual(const CollectionViewLayoutAttributes& other) const override {
    return CollectionViewLayoutAttributes::isEqual(other) &&
           static_cast<const CountedAttributes&>(other).numberOfItems == numberOfItems;
  }

  std::int32_t numberOfItems = 0;
};

// Overrides the attributes class and inherits the rest, which is all a layout needs to have its
// attributes made as another type.
class CountingLayoutClass : public CollectionViewFlowLayoutClass {
 public:
  static const CountingLayoutClass& shared() {
    static const CountingLayoutClass metadata;
    return metadata;
  }
  std::string_view name() const override { return "CountingLayout"; }
  const CollectionViewLayoutClass* superclass() const override {
    return &CollectionViewFlowLayoutClass::shared();
  }
  const CollectionViewLayoutAttributesClass& layoutAttributesClass() const override {
    return CountedAttributes::Class::shared();
  }
};

class CountingLayout : public CollectionViewFlowLayout {
 public:
  const CollectionViewLayoutClass& metadata() const override {
    return CountingLayoutClass::shared();
  }
};

TEST(CollectionViewFlowLayoutTest, ALayoutMakesAttributesOfTheClassItsMetadataNames) {
  auto model = std::make_shared<Model>();
  model->sections = {{"a"}};
  auto layout = std::make_shared<CountingLayout>();
  auto view = View::make<CollectionView>({0, 0, 320, 400}, layout);
  view->setDataSource(model);

  // The dynamic cast is the real check: it gives null unless the flow layout created the item
  // through the metadata.
  const auto attributes = std::dynamic_pointer_cast<CountedAttributes>(
      view->layoutAttributesForItemAtIndexPath(IndexPath::forItem(0, 0)));
  ASSERT_TRUE(attributes);
  EXPECT_TRUE(attributes->metadata().isSubclassOf(CollectionViewLayoutAttributesClass::shared()));
  attributes->numberOfItems = 3;
  const auto copy = std::dynamic_pointer_cast<CountedAttributes>(attributes->copy());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->numberOfItems, 3);
  EXPECT_TRUE(copy->isEqual(*attributes));
  copy->numberOfItems = 4;
  EXPECT_FALSE(copy->isEqual(*attributes));
  // Slices the object to its base part: the inherited values are the same, yet the comparison
  // fails because the class differs.
  EXPECT_FALSE(CollectionViewLayoutAttributes(*attributes).isEqual(*attributes)) << "other class";
}

}  // namespace
}  // namespace platform
