/*
 * Tests the collection view controller through a real window, from the model objects to the frames
 * and tags of the visible cells. The fixture joins a controller to a column layout; a test gives
 * it a column model built from a sectioned array and calls show(), after which cardAt() finds
 * cells to inspect. In those arrays a string entry opens a section and the objects after it are
 * its cards. The accessibility tests at the end reuse the fixture and attach tap actions before
 * the cells appear.
 */
#include "ui-toolkit/collection/VELCollectionViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "loom/tests/LoomTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/uidriver/UiDriver.h"
#include "ui-toolkit/collection/VELCardCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewColumnLayout.h"
#include "ui-toolkit/collection/VELCollectionViewColumnModel.h"
#include "ui-toolkit/collection/VELCollectionViewsResources.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

namespace {

using platform::IndexPath;

std::shared_ptr<VELTextContentViewObject> card(const char* title = "card") {
  return VELTextContentViewObject::objectWithTitle(title);
}

class VELCollectionViewControllerTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the layout is in place before a test can
  // load the view.
  VELCollectionViewControllerTest() { controller->setLayout(layout); }
  void show() {
    ui.window->setRootViewController(controller);
    ui.window->layoutIfNeeded();
  }
  // Null when there is no cell at the path or the cell is of another class, so callers assert on
  // the result before they read from it.
  std::shared_ptr<VELCardCollectionViewCell> cardAt(IndexPath path) {
    return std::dynamic_pointer_cast<VELCardCollectionViewCell>(
        controller->collectionView()->cellForItemAtIndexPath(path));
  }

  // Declared first, so the window outlives the layout and the controller when the members are
  // destroyed in reverse order.
  loomtest::UiFixture ui;
  std::shared_ptr<VELCollectionViewColumnLayout> layout =
      std::make_shared<VELCollectionViewColumnLayout>();
  std::shared_ptr<VELCollectionViewController> controller =
      std::make_shared<VELCollectionViewController>();
};

TEST_F(VELCollectionViewControllerTest, ModelObjectsBecomeCardsPlacedByTheColumnLayout) {
  const std::vector<LMObjectPtr> objects{card(), card(), card(), card()};
  // Two string entries give two sections: three cards in section 0 and one in section 1.
  const auto model = std::make_shared<VELCollectionViewColumnModel>(
      LMSectionedArray{"", objects[0], objects[1], objects[2], "", objects[3]}, controller);
  // The model is set before show() here; the test without a model covers setting it once the view
  // is on screen.
  controller->setModel(model);
  show();
  const auto& collection = controller->collectionView();
  ASSERT_TRUE(collection);
  EXPECT_EQ(collection->dataSource(), model);
  EXPECT_EQ(collection->collectionViewLayout(), layout);
  EXPECT_EQ(controller->layout(), layout);
  EXPECT_EQ(collection->frame(), controller->view()->bounds());
  ASSERT_EQ(collection->numberOfSections(), 2);
  ASSERT_EQ(collection->numberOfItemsInSection(0), 3);

  const auto& style = *controller->defaultStyle();
  // The flags are first, last and divider. Cards 0, 1 and 2 of section 0 are first, middle and
  // last, while the only card of section 1 is first and last at once.
  const std::vector<std::pair<IndexPath, int>> expected{
      {{0, 0}, style.backgroundTagForFirst(true, false, true)},
      {{0, 1}, style.backgroundTagForFirst(false, false, true)},
      {{0, 2}, style.backgroundTagForFirst(false, true, true)},
      {{1, 0}, style.backgroundTagForFirst(true, true, true)}};
  for (const auto& [path, tag] : expected) {
    const auto cell = cardAt(path);
    ASSERT_TRUE(cell) << path.section << "/" << path.item();
    ASSERT_TRUE(cell->cardContentView());
    EXPECT_EQ(cell->accessibilityLabel(), "card") << "answered from the content view";
    ASSERT_TRUE(cell->backgroundView());
    EXPECT_EQ(cell->backgroundView()->tag(), tag) << path.section << "/" << path.item();
    EXPECT_EQ(cell->frame(), layout->layoutAttributesForItemAtIndexPath(path)->frame());
  }
  EXPECT_LT(cardAt({0, 0})->frame().origin.y, cardAt({0, 1})->frame().origin.y);
  // The second section starts the shortest column, beside the first.
  EXPECT_EQ(cardAt({1, 0})->frame().origin.y, cardAt({0, 0})->frame().origin.y);
  EXPECT_GT(cardAt({1, 0})->frame().origin.x, cardAt({0, 0})->frame().origin.x);

  // Card borders on a 2x screen, with a divider under all but the last card of the section.
  EXPECT_EQ(cardAt({0, 0})->cardContentInset(), (platform::EdgeInsets{1.5f, 1.5f, 1, 1.5f}));
  // Only the first card of a section has a top border, so the middle and last cards have 0 there.
  EXPECT_EQ(cardAt({0, 1})->cardContentInset(), (platform::EdgeInsets{0, 1.5f, 1, 1.5f}));
  EXPECT_EQ(cardAt({0, 2})->cardContentInset(), (platform::EdgeInsets{0, 1.5f, 2.5f, 1.5f}));
  EXPECT_EQ(cardAt({1, 0})->cardContentInset(), (platform::EdgeInsets{1.5f, 1.5f, 1.5f, 1.5f}));
  // The content view fills the cell's content bounds less the insets checked above.
  EXPECT_EQ(cardAt({0, 1})->cardContentView()->frame(),
            cardAt({0, 1})->contentView()->bounds().insetBy(cardAt({0, 1})->cardContentInset()));

  // The last card of the section goes: the new last one closes the card at once.
  collection->deleteItemsAtIndexPaths(model->removeObjectAtIndexPath({0, 2}));
  // The model drops its object while the argument is evaluated, so it already holds two items in
  // the section when the collection deletes the cell. Card 1 then changes from a middle to a last
  // card.
  EXPECT_EQ(cardAt({0, 1})->backgroundView()->tag(),
            style.backgroundTagForFirst(false, true, true));
}

TEST_F(VELCollectionViewControllerTest, WithoutAModelTheControllerShowsNothing) {
  show();
  const auto& collection = controller->collectionView();
  ASSERT_TRUE(collection);
  // With no model the controller is the data source itself and must answer for an empty
  // collection.
  EXPECT_EQ(collection->dataSource(), controller);
  EXPECT_EQ(collection->numberOfItemsInSection(0), 0);
  // The path names no item, so the answer has to come without looking one up.
  EXPECT_EQ(controller->canEditRowAtIndexPath(*collection, {0, 0}), false);

  const auto model =
      std::make_shared<VELCollectionViewColumnModel>(LMSectionedArray{"", card()}, controller);
  controller->setModel(model);
  EXPECT_EQ(collection->dataSource(), model);
  // A null model hands the data source role back to the controller, even after the view has been
  // shown.
  controller->setModel(nullptr);
  EXPECT_EQ(collection->dataSource(), controller);
}

TEST_F(VELCollectionViewControllerTest, EveryDragStartTellsTheCellsOnce) {
  LMSectionedArray entries;
  for (int index = 0; index < 20; ++index) {
    // Each turn adds a string and one card, which makes twenty sections of one card.
    entries.emplace_back("");
    entries.emplace_back(card());
  }
  controller->setModel(std::make_shared<VELCollectionViewColumnModel>(entries, controller));
  show();
  // The pointers are only compared, never dereferenced.
  std::vector<const platform::CollectionView*> senders;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kVELCollectionViewWillBeginDraggingNotification, [&](const platform::Notification& note) {
        senders.push_back(note.senderAs<platform::CollectionView>());
      });
  platform::UiDriver driver;
  driver.pan(*controller->collectionView(), {0, -200});
  ui.run(1);
  // Stops the test when the list is empty, as front() needs an element. A count above 1 would mean
  // that one drag was announced repeatedly.
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders.front(), controller->collectionView().get());
  driver.pan(*controller->collectionView(), {0, 100});
  ui.run(1);
  // The list is not cleared between the drags, so the second one, in the other direction, brings
  // the total to 2.
  EXPECT_EQ(senders.size(), 2u);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class VELCollectionCellAccessibilityTest : public VELCollectionViewControllerTest {};

// Cards read as their content, and as buttons when their item has an action.
TEST_F(VELCollectionCellAccessibilityTest, CardsTakeTheContentsTraitsAndActionableOnesAreButtons) {
  constexpr auto kText = platform::AccessibilityTraitStaticText;
  // Kept in a vector because the actions below must be attached to the same objects that the model
  // holds.
  const std::vector<LMObjectPtr> objects{VELTextContentViewObject::objectWithTitle("plain", kText),
                                         VELTextContentViewObject::objectWithTitle("tap", kText),
                                         card("bare")};
  const auto model = std::make_shared<VELCollectionViewColumnModel>(
      LMSectionedArray{"", objects[0], objects[1], objects[2]}, controller);
  controller->setModel(model);
  // The first object gets no action and shows that a card without one does not become a button.
  // The actions are attached before show(), so they are known when the cells are made.
  for (const auto& object : {objects[1], objects[2]}) {
    controller->actions()->attachToObjectTapBlock(
        object, [](const LMObjectPtr&, const std::shared_ptr<platform::Responder>&, IndexPath) {
          return false;
        });
  }
  show();
  struct Expected {
    const char* label;
    std::uint64_t traits;
  };
  // The button trait is added to the content's traits and does not replace them: "tap" keeps its
  // static text trait, while "bare" has none and ends as a button only.
  const std::vector<Expected> expected{{"plain", kText},
                                       {"tap", kText | platform::AccessibilityTraitButton},
                                       {"bare", platform::AccessibilityTraitButton}};
  for (std::int32_t item = 0; item < 3; ++item) {
    const auto cell = cardAt({0, item});
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isAccessibilityElement());
    EXPECT_EQ(cell->accessibilityLabel(), std::optional<std::string>(expected[item].label));
    EXPECT_EQ(cell->accessibilityTraits(), expected[item].traits) << expected[item].label;
  }
}

}  // namespace
