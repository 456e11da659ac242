/*
 * Checks the collection view classes of Loom working together. The view asks the model for its
 * items, the model passes requests for cells and supplementary views on to its delegate, usually
 * the factory, and taps go to the actions object, which is the view's delegate. The actions find
 * the touched object through the view's data source, so they depend on that being a Loom model.
 * The fixture connects view and actions once; a test builds its model and calls show before it
 * looks at cells or taps.
 */
#include "loom/LMCollectionViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loom/LMCollectionViewActions.h"
#include "loom/LMCollectionViewCell.h"
#include "loom/LMCollectionViewCellFactory.h"
#include "loom/LMCollectionViewCellObject.h"
#include "loom/LMMutableCollectionViewModel.h"
#include "loom/tests/LoomModelTestSupport.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

namespace {

using loomtest::describe;
using loomtest::row;
using platform::IndexPath;

// A cell that records the objects it shows; its class may ask for per-object-class reuse.
class RecordingItemCell : public platform::CollectionViewCell,
                          public loomtest::ObjectRecorder<LMCollectionViewCell> {
 public:
  // Makes the cells and gives each a reference to itself, from which the cell reports its
  // metadata.
  class Class : public loomtest::NamedCellClass<LMCollectionViewCellClass> {
   public:
    using NamedCellClass::NamedCellClass;
    const ViewClass* superclass() const override { return &CollectionViewCellClass::shared(); }
    std::shared_ptr<platform::CollectionReusableView> makeView(
        const platform::Rect& frame) const override {
      return View::make<RecordingItemCell>(frame, *this);
    }
  };

  explicit RecordingItemCell(const Class& cellClass) : cellClass(cellClass) {}
  const platform::ViewClass& metadata() const override { return cellClass; }

  // Refers to one of the constants below, which outlive the cells; a class object made inside a
  // test would have to do the same.
  const Class& cellClass;
};

// With no answer, cells share one pool for all object classes; with true there is a pool for each
// object class.
const RecordingItemCell::Class kSharedItem("SharedItem", std::nullopt);
const RecordingItemCell::Class kPerClassItem("PerClassItem", true);

// An item of the test's own classes that names its cell class.
template <class Base>
class Item : public Base, public LMCollectionViewCellObjectProtocol {
 public:
  Item(std::string name, const platform::CollectionViewCellClass* cellClass)
      : Base(std::move(name)), cellClass_(cellClass) {}
  const platform::CollectionViewCellClass* collectionViewCellClass() const override {
    return cellClass_;
  }

 private:
  // Not owned, so it must point to a class object that outlives the item.
  const platform::CollectionViewCellClass* cellClass_;
};

class LMCollectionViewModelTest : public ::testing::Test {
 protected:
  LMCollectionViewModelTest() {
    ui.window->addSubview(view);
    view->setDelegate(actions);
  }

  // The layout pass makes the cells at once, so visible cells can be read and items selected as
  // soon as this returns.
  void show(const std::shared_ptr<platform::CollectionViewDataSource>& source) {
    view->setDataSource(source);
    view->reloadData();
    view->layoutIfNeeded();
  }

  loomtest::UiFixture ui;
  std::shared_ptr<platform::CollectionView> view = platform::View::make<platform::CollectionView>(
      {0, 0, 320, 480}, std::make_shared<platform::CollectionViewFlowLayout>());
  std::shared_ptr<LMCollectionViewCellFactory> factory =
      std::make_shared<LMCollectionViewCellFactory>();
  std::shared_ptr<loomtest::Screen> screen = std::make_shared<loomtest::Screen>();
  std::shared_ptr<LMCollectionViewActions> actions =
      std::make_shared<LMCollectionViewActions>(screen);
};

// Each edit returns the index paths or sections it touched, and the expected values depend on the
// edits before it, so the order of the calls matters.
TEST_F(LMCollectionViewModelTest, HoldsSectionsAndAnswersEdits) {
  using Footer = LMCollectionViewModelFooter;
  // A string opens a section and a footer closes the current one. "y" follows a footer with no
  // string between, so it lands in a new section without a title, and a footer without text closes
  // that one.
  LMMutableCollectionViewModel model(
      LMSectionedArray{"A", row("x"), Footer::footerWithTitle("F"), row("y"),
                       Footer::footerWithTitle(std::nullopt), "B"},
      {});
  EXPECT_EQ(describe(model), (std::vector<std::string>{"A|F:x,", "-|-:y,", "B|-:"}));
  EXPECT_EQ(model.numberOfItemsInSection(*view, 1), 1);
  // There are sections 0 to 2 here; asking for section 3 gives zero items.
  EXPECT_EQ(model.numberOfItemsInSection(*view, 3), 0);
  EXPECT_EQ(model.numberOfSections(*view), 3);

  // A new object goes to the end of the last section. That is "B", still empty, hence item 0 of
  // section 2.
  EXPECT_EQ(model.addObject(row("z")), std::vector{IndexPath::forItem(0, 2)});
  EXPECT_EQ(model.insertObject(row("w"), 0, 0), std::vector{IndexPath::forItem(0, 0)});
  EXPECT_EQ(model.addSectionWithTitle("C"), std::set<std::int32_t>{3});
  // The later sections move up: "B" becomes section 1 and "C" section 2. "B" has one item, so the
  // removal of item 1 that follows is out of range.
  EXPECT_EQ(model.removeSectionAtIndex(1), std::set<std::int32_t>{1});
  EXPECT_TRUE(model.removeObjectAtIndexPath(IndexPath::forItem(1, 1)).empty());
  EXPECT_EQ(describe(model), (std::vector<std::string>{"A|F:w,x,", "B|-:z,", "C|-:"}))
      << "an out-of-range removal changes nothing";
  EXPECT_EQ(model.indexPathForObject(model.objectAtIndexPath(IndexPath::forItem(0, 1)).get()),
            IndexPath::forItem(0, 1));
  // An empty flat list still makes one section, without title or footer.
  EXPECT_EQ(describe(LMCollectionViewModel(std::vector<LMObjectPtr>{}, {})),
            std::vector<std::string>{"-|-:"});
}

TEST_F(LMCollectionViewModelTest, CellsComeFromTheFactoryOnePoolPerObjectClassWhenAsked) {
  const auto rowItem = std::make_shared<Item<loomtest::Row>>("row", &kPerClassItem);
  const auto specialItem = std::make_shared<Item<loomtest::SpecialRow>>("special", &kPerClassItem);
  const auto shared = std::make_shared<Item<loomtest::SpecialRow>>("shared", &kSharedItem);
  const auto model = std::make_shared<LMCollectionViewModel>(
      std::vector<LMObjectPtr>{rowItem, specialItem, shared}, factory);
  show(model);

  std::vector<std::string> identifiers;
  for (const auto& cell : view->visibleCells()) {
    identifiers.push_back(cell->reuseIdentifier());
    // One entry for each cell: showing the model must not hand a cell its object twice.
    EXPECT_EQ(std::dynamic_pointer_cast<RecordingItemCell>(cell)->shown.size(), 1u);
  }
  // The two SpecialRow items differ only in their cell class, and only the class that asks for it
  // gets the object's class in its identifier.
  EXPECT_EQ(identifiers, (std::vector<std::string>{"PerClassItem.Row", "PerClassItem.SpecialRow",
                                                   "SharedItem"}));
  EXPECT_EQ(model->viewForSupplementaryElementOfKind(*view, "header", {}), std::nullopt)
      << "the factory makes no supplementary views";
}

TEST_F(LMCollectionViewModelTest, FactoryMappingsAndNone) {
  factory->mapObjectClass(loomtest::Row::classObject(), kSharedItem);
  const auto special = std::make_shared<loomtest::SpecialRow>("s");
  EXPECT_EQ(factory->collectionViewCellClassFromObject(special), &kSharedItem);
  // Found through the superclass Row, then kept under SpecialRow itself.
  EXPECT_EQ(factory->objectToCellMap().at(&loomtest::SpecialRow::classObject()), &kSharedItem);

  const auto plain = std::make_shared<LMCollectionViewCellObject>();
  EXPECT_EQ(factory->collectionViewCellClassFromObject(plain), nullptr);
  // Asked again on purpose: the first call remembers that there is no class, and the second must
  // read that as none.
  EXPECT_EQ(factory->collectionViewCellClassFromObject(plain), nullptr) << "cached none";
  EXPECT_EQ(factory->collectionViewCellClassFromObject(
                LMCollectionViewCellObject::objectWithCellClass(&kPerClassItem)),
            &kPerClassItem);
  // No delegate is needed, as this model is only used to look objects up by index path.
  const LMCollectionViewModel model(std::vector<LMObjectPtr>{special, plain}, {});
  EXPECT_EQ(factory->collectionViewCellClassForItemAtIndexPath(IndexPath::forItem(1, 0), model),
            nullptr);
  // The static operation goes by what the object names. Item 0 names nothing, so the result is
  // null, although the factory instance has a class for it.
  EXPECT_EQ(LMCollectionViewCellFactory::classCellClassForItemAtIndexPath(IndexPath::forItem(0, 0),
                                                                          model),
            nullptr)
      << "the class operation knows no mappings";
}

TEST_F(LMCollectionViewModelTest, ActionsRunOnlyForModelItems) {
  auto x = std::make_shared<Item<loomtest::Row>>("x", &kSharedItem);
  actions->attachToObjectTapSelector(x, &loomtest::Screen::tappedObject);
  actions->attachToObjectDetailSelector(x, &loomtest::Screen::detailed);
  actions->attachToObjectNavigationSelector(x, &loomtest::Screen::navigated);
  const auto plain = std::make_shared<Item<loomtest::Row>>("plain", &kSharedItem);
  const auto model =
      std::make_shared<LMCollectionViewModel>(std::vector<LMObjectPtr>{x, plain}, factory);
  show(model);

  const auto first = IndexPath::forItem(0, 0);
  EXPECT_EQ(actions->shouldHighlightItemAtIndexPath(*view, first), true);
  // The second item has no action attached, so it is not highlighted although it is in the model.
  EXPECT_EQ(actions->shouldHighlightItemAtIndexPath(*view, IndexPath::forItem(1, 0)), false);

  screen->tapAnswer = true;
  // The item is selected first so that there is a selection to clear afterwards. The delegate
  // method is then called by hand, and the three entries below show that the actions ran once.
  view->selectItemAtIndexPath(first, false, platform::CollectionViewScrollPositionNone);
  actions->didSelectItemAtIndexPath(*view, first);
  // The order is tap, detail, navigation. The tap is recorded with the object alone, the other two
  // with the index path as well.
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"tappedObject x", "detailed x {0, 0}",
                                                     "navigated x {0, 0}"}));
  EXPECT_TRUE(view->indexPathsForSelectedItems().empty()) << "deselected last";

  // Another kind of data source: no highlight and no actions.
  class OtherSource : public platform::CollectionViewDataSource {
   public:
    // Serves the same items and cells by forwarding to the model, so the type of the data source
    // is all that differs from before.
    explicit OtherSource(std::shared_ptr<LMCollectionViewModel> model) : model(std::move(model)) {}
    std::int32_t numberOfItemsInSection(platform::CollectionView& view,
                                        std::int32_t section) override {
      return model->numberOfItemsInSection(view, section);
    }
    std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(
        platform::CollectionView& view, const IndexPath& path) override {
      return model->cellForItemAtIndexPath(view, path);
    }
    std::shared_ptr<LMCollectionViewModel> model;
  };
  const auto other = std::make_shared<OtherSource>(model);
  show(other);
  // Drops the three calls from the first half, so that an empty list at the end means no action
  // ran here.
  screen->calls.clear();
  EXPECT_EQ(actions->shouldHighlightItemAtIndexPath(*view, first), false);
  actions->didSelectItemAtIndexPath(*view, first);
  EXPECT_TRUE(screen->calls.empty());
}

// A delegate that also makes headers.
class HeaderMaker : public LMCollectionViewCellFactory {
 public:
  // The optional tells whether the delegate makes such views at all: the plain factory leaves it
  // empty, while this one fills it on each call.
  std::optional<std::shared_ptr<platform::CollectionReusableView>>
  viewForSupplementaryElementOfKind(LMCollectionViewModel&, platform::CollectionView&,
                                    std::string_view kind, const IndexPath&) override {
    // Copies the text into a string, as the view passed in need not stay valid after the call.
    kinds.emplace_back(kind);
    return header;
  }
  std::shared_ptr<platform::CollectionReusableView> header =
      platform::View::make<platform::CollectionReusableView>();
  std::vector<std::string> kinds;
};

TEST_F(LMCollectionViewModelTest, SupplementaryViewsComeFromADelegateThatMakesThem) {
  const auto maker = std::make_shared<HeaderMaker>();
  LMCollectionViewModel model(std::vector<LMObjectPtr>{}, maker);
  // The model must hand on the very same view, and the kind must reach the delegate unchanged. An
  // empty optional would not compare equal to the header.
  EXPECT_EQ(model.viewForSupplementaryElementOfKind(*view, "header", {}), maker->header);
  EXPECT_EQ(maker->kinds, std::vector<std::string>{"header"});
}

}  // namespace
