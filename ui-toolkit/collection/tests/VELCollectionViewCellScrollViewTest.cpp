/*
 * Tests swipe-to-delete on cards in a window: a controller shows a model of three cards in one
 * column, and a driver pans and taps the views as a user would. A swipe moves the scroll container
 * inside a cell, which comes to rest either closed at 0 or open at 60 points, where its delete
 * button shows. Deleting goes through to the model, from which the tests read the result. Gestures
 * set off movements that take time, so ui.run() has to pass that time before a resting position is
 * read.
 */
#include "ui-toolkit/collection/VELCollectionViewCellScrollView.h"

#include <gtest/gtest.h>

#include <memory>

#include "loom/tests/LoomTestSupport.h"
#include "platform/core/NotificationCenter.h"
#include "platform/uidriver/UiDriver.h"
#include "ui-toolkit/collection/VELCardCollectionViewCell.h"
#include "ui-toolkit/collection/VELCollectionViewColumnLayout.h"
#include "ui-toolkit/collection/VELCollectionViewColumnModel.h"
#include "ui-toolkit/collection/VELCollectionViewController.h"
#include "ui-toolkit/collection/VELCollectionViewsResources.h"
#include "ui-toolkit/content-views/VELTextContentViewObject.h"

namespace {

using platform::IndexPath;

// A card that slides inside a swipe-to-delete container.
class SwipeCard : public VELCardCollectionViewCell {
 public:
  class Class : public VELCardCollectionViewCellClass {
   public:
    static const Class& shared() {
      static const Class metadata;
      return metadata;
    }
    std::string_view name() const override { return "SwipeCard"; }
    const ViewClass* superclass() const override {
      return &VELCardCollectionViewCellClass::shared();
    }
    std::shared_ptr<platform::CollectionReusableView> makeView(
        const platform::Rect& frame) const override {
      return platform::View::make<SwipeCard>(frame);
    }
  };
  const platform::ViewClass& metadata() const override { return Class::shared(); }
  void setUp(const platform::Rect& frame) override {
    // The base set-up runs first, because the container takes its size from the content view.
    VELCardCollectionViewCell::setUp(frame);
    setScrollableContainerView(
        platform::View::make<VELCollectionViewCellScrollView>(contentView()->bounds()));
  }
};

// Lets every item be swiped.
class EditableController : public VELCollectionViewController {
 public:
  std::optional<bool> canEditRowAtIndexPath(platform::CollectionView&, const IndexPath&) override {
    // Gives the same answer for every path; tests change the flag to turn swiping off and on.
    return editable;
  }
  bool editable = true;
};

std::shared_ptr<VELTextContentViewObject> swipeCard(const char* title) {
  auto object = VELTextContentViewObject::objectWithTitle(title);
  // Makes the object's cell a SwipeCard, the type that cellAt() casts to.
  object->setCollectionViewCellClass(&SwipeCard::Class::shared());
  return object;
}

class VELCollectionViewCellScrollViewTest : public ::testing::Test {
 protected:
  VELCollectionViewCellScrollViewTest() {
    // Swiping needs a single column, so the minimum is set before anything is laid out.
    layout->setMinimumNumberOfColumns(1);
    controller->setLayout(layout);
    controller->setModel(model);
    ui.window->setRootViewController(controller);
    // Lays the window out at once, so that the cells exist when a test asks for them.
    ui.window->layoutIfNeeded();
  }
  // Null when no cell stands at the path or when it is not a SwipeCard.
  std::shared_ptr<SwipeCard> cellAt(IndexPath path) {
    return std::dynamic_pointer_cast<SwipeCard>(
        controller->collectionView()->cellForItemAtIndexPath(path));
  }
  std::shared_ptr<VELCollectionViewCellScrollView> containerAt(IndexPath path) {
    const auto cell = cellAt(path);
    return cell ? cell->scrollableContainerView() : nullptr;
  }
  // Takes a positive distance and pans by its negative. The container is used without a null
  // check, so the path must have a cell.
  void swipeLeft(IndexPath path, float distance) {
    driver.pan(*containerAt(path), {-distance, 0});
    // Long enough for the glide to the open or closed position to settle.
    ui.run(3);
  }

  // The order of these members matters: they are initialized from top to bottom, and the model's
  // initializer uses the controller.
  loomtest::UiFixture ui;
  platform::UiDriver driver;
  std::shared_ptr<VELCollectionViewColumnLayout> layout =
      std::make_shared<VELCollectionViewColumnLayout>();
  std::shared_ptr<EditableController> controller = std::make_shared<EditableController>();
  std::shared_ptr<VELCollectionViewColumnModel> model =
      std::make_shared<VELCollectionViewColumnModel>(
          LMSectionedArray{"", swipeCard("a"), swipeCard("b"), swipeCard("c")}, controller);
};

TEST_F(VELCollectionViewCellScrollViewTest,
       ASwipePastTheButtonOpensAndTheButtonDeletesThroughTheModel) {
  const auto container = containerAt({0, 1});
  ASSERT_TRUE(container);
  // The content is wider than the card by the 60 points of the button, so the container scrolls
  // between 0 and 60.
  EXPECT_EQ(container->contentSize().width, cellAt({0, 1})->contentView()->bounds().width() + 60);
  EXPECT_EQ(container->deleteButton()->accessibilityLabel(), "Delete");

  // The pan of 100 goes beyond the button's width, yet the container settles at 60, where the
  // button is just in full view.
  swipeLeft({0, 1}, 100);
  EXPECT_EQ(container->contentOffset().x, 60);
  EXPECT_TRUE(container->isEditing());
  EXPECT_TRUE(controller->collectionView()->isEditing());
  // The frame is in content coordinates, so it moves with the offset: a container 300 wide and
  // scrolled by 60 has its button at 60 + 300 - 60 = 300.
  EXPECT_EQ(container->deleteButton()->frame().origin.x,
            container->contentOffset().x + container->bounds().width() - 60)
      << "pinned to the visible right edge";

  driver.tap(*container->deleteButton());
  ui.run(1);
  ASSERT_EQ(model->numberOfItemsInSection(*controller->collectionView(), 0), 2);
  EXPECT_EQ(controller->collectionView()->numberOfItemsInSection(0), 2);
  // With "b" gone, "c" moves up from item 2 to item 1, which shows that the right card was deleted
  // and not merely that the count fell.
  const auto remaining = std::dynamic_pointer_cast<VELTextContentViewObject>(
      model->objectAtIndexPath(IndexPath{0, 1}));
  ASSERT_TRUE(remaining);
  EXPECT_EQ(remaining->title(), "c");
}

TEST_F(VELCollectionViewCellScrollViewTest, AShortSwipeSnapsBackClosed) {
  // At 40 points the pan stops short of the button's 60, so the container returns to 0 and neither
  // it nor the collection view stays in editing.
  swipeLeft({0, 0}, 40);
  const auto container = containerAt({0, 0});
  EXPECT_EQ(container->contentOffset().x, 0);
  EXPECT_FALSE(container->isEditing());
  EXPECT_FALSE(controller->collectionView()->isEditing());
}

TEST_F(VELCollectionViewCellScrollViewTest, OpenButtonsCloseOnADragStartOrATap) {
  swipeLeft({0, 0}, 100);
  ASSERT_TRUE(containerAt({0, 0})->isEditing());
  // Posted by hand in place of a real drag, with the collection view as sender.
  platform::NotificationCenter::defaultCenter().post(
      kVELCollectionViewWillBeginDraggingNotification,
      static_cast<const platform::CollectionView*>(controller->collectionView().get()));
  ui.run(1);
  EXPECT_FALSE(containerAt({0, 0})->isEditing());
  EXPECT_EQ(containerAt({0, 0})->contentOffset().x, 0);
  EXPECT_FALSE(controller->collectionView()->isEditing());

  swipeLeft({0, 2}, 100);
  ASSERT_TRUE(containerAt({0, 2})->isEditing());
  // The tap lands on the card and not on the button, so it only closes the container.
  driver.tap(*cellAt({0, 2})->cardContentView());
  ui.run(1);
  EXPECT_FALSE(containerAt({0, 2})->isEditing());
  EXPECT_EQ(model->numberOfItemsInSection(*controller->collectionView(), 0), 3)
      << "a tap deletes nothing";
}

TEST_F(VELCollectionViewCellScrollViewTest, ItemsSwipeOnlyWhenEditableInASingleColumn) {
  // The flag changes after the cells were made, so this also checks that editability is not fixed
  // when a cell is created.
  controller->editable = false;
  swipeLeft({0, 0}, 100);
  EXPECT_EQ(containerAt({0, 0})->contentOffset().x, 0);
  EXPECT_FALSE(containerAt({0, 0})->isEditing());

  // Editing is allowed again, which leaves the second column as the only reason for the swipe to
  // fail.
  controller->editable = true;
  layout->setMinimumNumberOfColumns(2);
  swipeLeft({0, 0}, 100);
  EXPECT_FALSE(containerAt({0, 0})->isEditing()) << "no swiping among several columns";
}

TEST_F(VELCollectionViewCellScrollViewTest, ATapOnAnActionableCardRunsItsActionOnceAndFlashesIt) {
  int taps = 0;
  // Only the object at item 1 gets an action; the card at item 0 serves as the counterexample at
  // the end.
  controller->actions()->attachToObjectTapBlock(
      model->objectAtIndexPath(IndexPath{0, 1}),
      [&](const LMObjectPtr&, const std::shared_ptr<platform::Responder>&, IndexPath) {
        ++taps;
        return false;
      });
  const auto cell = cellAt({0, 1});
  const auto highlight = cell->scrollableContainerView()->selectedBackgroundView();
  driver.tap(*cell->cardContentView());
  EXPECT_EQ(taps, 1) << "selection runs at once";
  // Lit for the 0.3 s of its fade-in, then fading out.
  EXPECT_TRUE(cell->isHighlighted());
  EXPECT_FLOAT_EQ(highlight->alpha(), 1);
  // At 0.25 s the fade-in of 0.3 s is still running; the next 0.1 s brings the time to 0.35 s,
  // past its end.
  ui.run(0.25);
  EXPECT_TRUE(cell->isHighlighted());
  ui.run(0.1);
  EXPECT_FALSE(cell->isHighlighted());
  EXPECT_FLOAT_EQ(highlight->alpha(), 0);
  // Counted again after the flash, since the action must not run a second time when the highlight
  // ends.
  EXPECT_EQ(taps, 1);

  driver.tap(*cellAt({0, 0})->cardContentView());
  ui.run(1);
  EXPECT_FALSE(cellAt({0, 0})->isHighlighted());
  EXPECT_FLOAT_EQ(cellAt({0, 0})->scrollableContainerView()->selectedBackgroundView()->alpha(), 0)
      << "cards without actions don't light up";
  EXPECT_EQ(taps, 1);
}

}  // namespace
