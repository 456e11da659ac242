/*
 * Checks where a popover bubble lands for a given rect, point or view, which way its arrow points,
 * and that the arrow is really drawn there. Fixture puts a bubble with 200 × 100 content into a
 * container as large as the screen. Most expectations follow from two numbers: the arrow overlaps
 * its target by 10 points, and the bubble slides along its edge to stay on screen as long as the
 * arrow keeps its margin from the corners.
 */
#include "ui-toolkit/dialogs/VELPopoverView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "loom/LMCore.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

using namespace platform;

namespace {

// With the bundle's frame pieces every frame inset is 3 and every arrow margin 20, so a
// 200 × 100 content makes a 206 × 106 bubble that may slide 83 across or 33 along its side.
constexpr Size kContentSize{200, 100};

// ui comes first among the members so that the profile is in force before the constructor body
// reads the screen's size. The popover starts with an empty frame and gets its size when it is
// placed.
struct Fixture {
  explicit Fixture(PlatformProfile profile) : ui(profile) {
    const Size screen = Screen::main()->bounds().size;
    container = View::make(Rect{{}, screen});
    popover = VELPopoverView::make(Rect{}, View::make(Rect{{}, kContentSize}));
    container->addSubview(popover);
  }
  veltest::UiFixture ui;
  std::shared_ptr<View> container;
  std::shared_ptr<VELPopoverView> popover;
};

constexpr std::uint32_t kAll = 15;
// The directions are bit flags: kDown | kLeft allows either, and the popover picks one.
constexpr std::uint32_t kUp = VELPopoverView::ArrowDirectionUp;
constexpr std::uint32_t kDown = VELPopoverView::ArrowDirectionDown;
constexpr std::uint32_t kLeft = VELPopoverView::ArrowDirectionLeft;
constexpr std::uint32_t kRight = VELPopoverView::ArrowDirectionRight;

TEST(VELPopoverViewTest, TheFramePiecesGiveTheInsets) {
  Fixture f(PlatformProfile::phone());
  EXPECT_EQ(f.popover->insetsForEdgesFromArrows(), (EdgeInsets{2, 2, 2, 2}));
  EXPECT_EQ(f.popover->insetsForValidArrowOffsets(), (EdgeInsets{20, 20, 20, 20}));
  EXPECT_EQ(f.popover->frameInsets(), (EdgeInsets{3, 3, 3, 3}));
  // Zero stands for no arrow, which is also the state before the popover has been placed.
  EXPECT_EQ(f.popover->arrowDirection(), 0u);
}

TEST(VELPopoverViewTest, PlacesItselfByTheFirstDirectionThatFitsOnAPhone) {
  using Place = std::function<void(VELPopoverView&)>;
  // Captures by value, since the returned function runs later, after rect's own parameters are
  // gone.
  const auto rect = [](Rect r, std::uint32_t directions) -> Place {
    return [=](VELPopoverView& popover) { popover.pointAtRect(r, directions); };
  };
  const auto point = [](Point p, std::uint32_t directions) -> Place {
    return [=](VELPopoverView& popover) { popover.showAtPoint(p, directions); };
  };
  struct Case {
    std::string name;
    Place place;
    // Direction expected from those allowed, or 0 when none fits and the bubble is clamped into
    // the area without an arrow.
    std::uint32_t direction;
    // For a rect centred at 160 the bubble starts at 160 - 102 = 58, and above a rect at y 300 it
    // starts at 300 - 106 + 10 = 204. Without an arrow its corner goes to the rect's centre,
    // clamped to at most 315 - 206 = 109 across and 563 - 106 = 457 down.
    Point origin;
    // Starts at the middle, 103 across or 53 down, and grows by the slide. A rect centred at 30
    // would put the bubble at -72; it moves 77 to reach 5, giving 103 + 77 = 180. One centred at 5
    // would need 102, more than the 83 allowed, so that direction is refused.
    float arrowOffset;  // checked only with an arrow
  };
  // The area is the screen inset by 5: 5..315 across, 5..563 down.
  const std::vector<Case> cases{
      {"room above: down", rect({110, 300, 100, 40}, kAll), kDown, {58, 204}, 103},
      {"near the top: no room for down or right, so up",
       rect({110, 20, 100, 40}, kAll),
       kUp,
       {58, 50},
       103},
      {"crossing the left edge a little slides right",
       rect({10, 300, 40, 40}, kDown),
       kDown,
       {5, 204},
       180},
      {"crossing it by more falls through to left",
       rect({0, 300, 10, 40}, kDown | kLeft),
       kLeft,
       {0, 267},
       53},
      {"crossing the top slides down along a right arrow",
       rect({250, 20, 40, 20}, kRight),
       kRight,
       {54, 5},
       81},
      {"crossing the bottom by more than the margin: no arrow, clamped",
       rect({250, 540, 40, 20}, kRight),
       0,
       {109, 457},
       0},
      {"nothing fits: the corner sits at the rect's centre, clamped",
       rect({300, 10, 10, 10}, kDown),
       0,
       {109, 15},
       0},
      {"a tall rect whose centre would take the arrow: still none",
       rect({110, 20, 100, 300}, kDown),
       0,
       {109, 170},
       0},
      {"a point is floored and slides back inside",
       point({100.6f, 400.4f}, kUp),
       kUp,
       {5, 390},
       110},
      {"a point off the left: no arrow, clamped into the area",
       point({2.7f, 300}, kUp),
       0,
       {5, 300},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(PlatformProfile::phone());
    c.place(*f.popover);
    EXPECT_EQ(f.popover->arrowDirection(), c.direction);
    EXPECT_EQ(f.popover->frame(), (Rect{c.origin, {206, 106}}));
    if (c.direction != 0) {
      EXPECT_EQ(f.popover->arrowOffset(), c.arrowOffset);
    }
  }
}

TEST(VELPopoverViewTest, PointsAtAViewMovedByTheOffsetAndLaysOutItsContent) {
  Fixture f(PlatformProfile::pad());
  const auto holder = View::make(Rect{10, 10, 500, 700});
  const auto target = View::make(Rect{300, 500, 100, 50});
  holder->addSubview(target);
  f.container->addSubview(holder);
  // In the container the view is (310, 510, 100, 50); the offset moves it to x 315.
  f.popover->pointAtView(*target, Size{5, 0}, kAll);
  EXPECT_EQ(f.popover->arrowDirection(), kDown);
  // The target's centre is 315 + 50 = 365, less 102 gives 263; its top at 510 gives 510 - 106 + 10
  // = 414.
  EXPECT_EQ(f.popover->frame(), (Rect{263, 414, 206, 106}));
  // Too close to the screen's right edge for the pad's 7 pt margin: the bubble slides left.
  target->setFrame({640, 500, 20, 50});
  f.popover->pointAtView(*target, kDown);
  // The target's centre is now 660, which would put the bubble at 558 to 764. The area ends at 768
  // - 7 = 761, so it moves 3 to the left and the arrow offset drops from 103 to 100.
  EXPECT_EQ(f.popover->frame(), (Rect{555, 414, 206, 106}));
  EXPECT_EQ(f.popover->arrowOffset(), 100);
  f.popover->layoutIfNeeded();
  EXPECT_EQ(f.popover->contentView()->frame(), (Rect{3, 3, 200, 100}));
  EXPECT_NE(f.popover->contentView()->layer().mask(), nullptr);
}

TEST(VELPopoverViewTest, DrawsItsArrowBeyondTheFrameOnlyWhereItPoints) {
  Fixture f(PlatformProfile::phone());
  // At 160 the arrow sits near the middle of the bubble; at 30 the bubble has slid to the screen's
  // edge and the arrow is off-centre.
  for (const float x : {160.0f, 30.0f}) {
    SCOPED_TRACE(x);
    f.popover->showAtPoint({x, 300}, kDown);
    const auto image = LMRenderViewToImage(*f.popover, true);
    ASSERT_NE(image, nullptr);
    // 1 pt above the bottom the plain edge has ended; only the arrow reaches there.
    const int row = image->pixelHeight() - 3;
    // The image has two pixels to a point. For 160 the tip is at 2 * (160 - 58) = 204, for 30 at 2
    // * (30 - 5) = 50.
    const int tip = static_cast<int>(2 * (x - f.popover->frame().minX()));
    std::uint8_t nearTip = 0;
    // Looks 4 pixels to either side, so the exact shape of the tip does not matter.
    for (int column = tip - 4; column <= tip + 4; ++column) {
      nearTip = std::max(nearTip, image->pixelAt(column, row).alpha);
    }
    EXPECT_GT(nearTip, 0);
    // 50 points away along the edge, on the side with more room: column 104 for the first tip and
    // 150 for the second.
    const int away = tip < 200 ? tip + 100 : tip - 100;
    EXPECT_EQ(image->pixelAt(away, row).alpha, 0);
  }
}

}  // namespace
