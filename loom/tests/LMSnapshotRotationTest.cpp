/*
 * Checks a rotation effect that covers a view with two pictures of itself, one of the old layout
 * and one of the new, and fades between them. The steps have to come in order: the first takes the
 * old picture, then the view gets its new frame, the second takes the new picture and sets up the
 * animation, and the last removes both and shows the view again. A delegate supplies the
 * container, the rotating view and the insets that must not stretch. The second half covers the
 * variant for tables, which works out those insets from the visible cells.
 */
#include "loom/LMSnapshotRotation.h"

#include <gtest/gtest.h>

#include "loom/LMTableViewSnapshotRotation.h"
#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"

using namespace platform;

namespace {

// Answers from plain fields, so a test can change them between steps. Empty insets mean the
// delegate names no fixed area.
class ViewsDelegate : public LMSnapshotRotationDelegate {
 public:
  std::shared_ptr<View> containerViewForSnapshotRotation(LMSnapshotRotation&) override {
    return container;
  }
  std::shared_ptr<View> rotatingViewForSnapshotRotation(LMSnapshotRotation&) override {
    return rotating;
  }
  std::optional<EdgeInsets> fixedInsetsForSnapshotRotation(LMSnapshotRotation&) override {
    return fixedInsets;
  }

  std::shared_ptr<View> container;
  std::shared_ptr<View> rotating;
  std::optional<EdgeInsets> fixedInsets;
};

class LMSnapshotRotationTest : public ::testing::Test {
 protected:
  LMSnapshotRotationTest() {
    // The rotating view is subview 0 and an unrelated view is subview 1. A picture put directly
    // above the rotating view thus gets index 1 and pushes the other one up, while one simply
    // added on top would get index 2.
    delegate->container = View::make({0, 0, 480, 480});
    delegate->rotating = View::make({0, 0, 320, 100});
    delegate->rotating->setBackgroundColor(Color::white(0.5f));
    delegate->container->addSubview(delegate->rotating);
    delegate->container->addSubview(View::make());  // something on top
  }

  // Runs the three steps with the view taking the new frame in between.
  void rotateTo(const Rect& frame) {
    // Must run before the frame changes, since it records the old frame and picture; the call
    // after the change records the new ones.
    rotation.willRotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.4);
    delegate->rotating->setFrame(frame);
    rotation.willAnimateRotationToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.4);
  }
  // A higher index means drawn further on top. A view that isn't in the container gives the number
  // of subviews, which is no valid index.
  std::size_t indexOf(const View& view) const {
    const auto& subviews = delegate->container->subviews();
    for (std::size_t i = 0; i < subviews.size(); ++i) {
      if (subviews[i].get() == &view) return i;
    }
    return subviews.size();
  }

  loomtest::UiFixture ui;
  std::shared_ptr<ViewsDelegate> delegate = std::make_shared<ViewsDelegate>();
  LMSnapshotRotation rotation{delegate};
};

TEST_F(LMSnapshotRotationTest, AShorterNewLayoutFadesInAboveTheOldOne) {
  // Makes the calls one by one instead of using the helper, so that the first picture can be
  // checked before the second exists.
  rotation.willRotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.4);
  const auto before = rotation.snapshotViewBeforeRotation();
  ASSERT_TRUE(before);
  EXPECT_EQ(indexOf(*before), 1u);  // just above the rotating view
  EXPECT_EQ(before->frame(), Rect(0, 0, 320, 100));

  delegate->rotating->setFrame({0, 0, 480, 60});
  rotation.willAnimateRotationToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.4);
  const auto after = rotation.snapshotViewAfterRotation();
  ASSERT_TRUE(after);
  // The new layout is 60 high and the old one 100. The new picture lies above and fades in while
  // the old one stays opaque beneath it.
  EXPECT_EQ(indexOf(*after), indexOf(*before) + 1);
  // Read straight after the animation is set up, without waiting for it, so these are the values
  // it ends with.
  EXPECT_EQ(after->alpha(), 1);
  EXPECT_EQ(before->alpha(), 1);
  EXPECT_EQ(after->frame(), Rect(0, 0, 480, 60));
  // The old picture takes the new width of 480 but keeps its own height of 100, so it stretches
  // sideways only.
  EXPECT_EQ(before->frame(), Rect(0, 0, 480, 100));
  EXPECT_TRUE(delegate->rotating->isHidden());
  EXPECT_EQ(rotation.frameBeforeRotation(), Rect(0, 0, 320, 100));
  EXPECT_EQ(rotation.frameAfterRotation(), Rect(0, 0, 480, 60));

  // Ends the effect: the real view returns, and the pictures leave the container and are no longer
  // kept by the rotation.
  rotation.didRotateFromInterfaceOrientation(InterfaceOrientation::Portrait);
  EXPECT_FALSE(delegate->rotating->isHidden());
  EXPECT_EQ(before->superview(), nullptr);
  EXPECT_EQ(after->superview(), nullptr);
  EXPECT_EQ(rotation.snapshotViewBeforeRotation(), nullptr);
  EXPECT_EQ(rotation.snapshotViewAfterRotation(), nullptr);
}

TEST_F(LMSnapshotRotationTest, ATallerNewLayoutIsUncoveredByTheOldOneFading) {
  // Now the new height of 150 exceeds the old 100, so the order flips: the old picture lies on top
  // and fades to 0, uncovering the new one. It again takes the new width and keeps its height,
  // giving 200 by 100.
  rotateTo({0, 0, 200, 150});
  const auto before = rotation.snapshotViewBeforeRotation();
  const auto after = rotation.snapshotViewAfterRotation();
  EXPECT_EQ(indexOf(*after) + 1, indexOf(*before));
  EXPECT_EQ(before->alpha(), 0);
  EXPECT_EQ(after->frame(), Rect(0, 0, 200, 150));
  EXPECT_EQ(before->frame(), Rect(0, 0, 200, 100));
}

TEST_F(LMSnapshotRotationTest, FixedInsetsMakeBothSnapshotsStretchBetweenThem) {
  // With 279 fixed on the left and 40 on the right of a picture 320 wide, 320 - 279 - 40 leaves a
  // single column to stretch.
  delegate->fixedInsets = EdgeInsets{0, 279, 0, 40};
  rotateTo({0, 0, 480, 60});
  for (const auto& snapshot :
       {rotation.snapshotViewBeforeRotation(), rotation.snapshotViewAfterRotation()}) {
    EXPECT_TRUE(snapshot->image()->isResizable());
    EXPECT_EQ(snapshot->image()->capInsets(), (EdgeInsets{0, 279, 0, 40}));
    EXPECT_EQ(snapshot->image()->resizingMode(), ImageResizingMode::Stretch);
  }
}

TEST_F(LMSnapshotRotationTest, NothingHappensWhenTheContainerIsTheRotatingView) {
  // The pictures go into the container while the rotating view is hidden. Were both the same view,
  // the pictures would be hidden with it, so the steps must leave everything as it is.
  delegate->rotating = delegate->container;
  const auto subviews = delegate->container->subviews().size();
  rotateTo({0, 0, 100, 100});
  EXPECT_EQ(rotation.snapshotViewBeforeRotation(), nullptr);
  EXPECT_EQ(rotation.snapshotViewAfterRotation(), nullptr);
  EXPECT_EQ(delegate->container->subviews().size(), subviews);
  // The closing step must also cope with there being no pictures to remove.
  rotation.didRotateFromInterfaceOrientation(InterfaceOrientation::Portrait);
  EXPECT_FALSE(delegate->container->isHidden());
}

}  // namespace

namespace {

// Rows whose content ends at an accessory whose area ends the content 40 points before the right
// edge.
class RowsWithAccessory : public TableViewDataSource {
 public:
  std::int32_t numberOfRowsInSection(TableView&, std::int32_t) override { return rows; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override {
    auto cell = View::make<TableViewCell>({}, TableViewCellStyle::Default, "row");
    // The accessory itself takes 20 of those 40 points.
    cell->setAccessoryView(View::make({0, 0, 20, 10}));
    return cell;
  }
  std::int32_t rows = 3;
};

class LMTableViewSnapshotRotationTest : public ::testing::Test {
 protected:
  LMTableViewSnapshotRotationTest() {
    views->container = View::make({0, 0, 480, 480});
    views->rotating = table;
    views->container->addSubview(table);
    table->setDataSource(rows);
    // Creates the cells at the old width, so there are visible cells to measure when the rotation
    // starts.
    table->layoutIfNeeded();
  }

  // Asks for the insets after both steps. The layout in between gives the cells their new width
  // before the second step looks at them.
  std::optional<EdgeInsets> insetsAfterTurningTo(float width) {
    rotation->willRotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.4);
    table->setFrame({0, 0, width, 300});
    table->layoutIfNeeded();
    rotation->willAnimateRotationToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.4);
    return rotation->fixedInsetsForSnapshotRotation(*rotation);
  }

  loomtest::UiFixture ui;
  std::shared_ptr<ViewsDelegate> views = std::make_shared<ViewsDelegate>();
  std::shared_ptr<RowsWithAccessory> rows = std::make_shared<RowsWithAccessory>();
  std::shared_ptr<TableView> table = View::make<TableView>({0, 0, 320, 300});
  // Built from the views delegate, which therefore has to be declared above it.
  std::shared_ptr<LMTableViewSnapshotRotation> rotation =
      LMTableViewSnapshotRotation::create(views);
};

TEST_F(LMTableViewSnapshotRotationTest, OnlyTheColumnLeftOfTheCellsRightAreaStretches) {
  EXPECT_EQ(rotation->forwardingDelegate(), views);
  // The rotation acts as its own delegate to answer the insets question, and keeps the one it was
  // given behind it for the rest.
  EXPECT_EQ(rotation->delegate(), rotation);
  // At the old width of 320 the content ends at 320 - 40 = 280, and the last column before that
  // stretches, so 279 stays fixed on the left. The wider layout would have given 480 - 40 - 1 =
  // 439, so the narrower width decides.
  EXPECT_EQ(insetsAfterTurningTo(480), (EdgeInsets{0, 279, 0, 40}));
  // The snapshots were made resizable with them.
  EXPECT_EQ(rotation->snapshotViewAfterRotation()->image()->capInsets(),
            (EdgeInsets{0, 279, 0, 40}));
  rotation->didRotateFromInterfaceOrientation(InterfaceOrientation::Portrait);
  EXPECT_FALSE(table->isHidden());
}

TEST_F(LMTableViewSnapshotRotationTest, NoVisibleCellsGiveZeroInsets) {
  rows->rows = 0;
  table->reloadData();
  EXPECT_EQ(insetsAfterTurningTo(480), EdgeInsets{});
  // A rotating view that isn't a table has no cells to measure and gets zero insets too.
  views->rotating = View::make({0, 0, 320, 300});
  EXPECT_EQ(rotation->fixedInsetsForSnapshotRotation(*rotation), EdgeInsets{});
}

}  // namespace
