/*
 * Checks free functions for arithmetic, typed emptiness tests, an identity set, resource paths,
 * device and status bar queries, button appliers and view rendering. The pure functions are called
 * directly with small numbers. Tests that depend on the screen, the application or drawing build a
 * UiFixture first, and it must stay alive while they run, since the functions read global state
 * such as the main screen and the shared application.
 */
#include "loom/LMCore.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "loom/tests/LoomTestSupport.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using namespace platform;

namespace {

using loomtest::makeImage;

TEST(LMCoreTest, ClampRaisesABackwardMaximumToTheMinimumFirst) {
  struct Case {
    float value, minimum, maximum, expected;
  };
  // The first case has its limits reversed: the maximum 3 is raised to the minimum 10, which
  // leaves the range [10, 10], so 5 becomes 10. Raising the minimum to meet the maximum would give
  // 3 instead.
  for (const auto& c : std::vector<Case>{
           {5, 10, 3, 10}, {7, 0, 5, 5}, {-1, 0, 5, 0}, {2.5f, 0, 5, 2.5f}, {4, 4, 4, 4}}) {
    EXPECT_EQ(LMClampFloat(c.value, c.minimum, c.maximum), c.expected)
        << c.value << " in [" << c.minimum << ", " << c.maximum << "]";
  }
}

TEST(LMCoreTest, RectangleAndCentringArithmetic) {
  const Rect rect{1, 2, 30, 40};
  EXPECT_EQ(LMRectReduceSize(rect, 5, 6), Rect(1, 2, 25, 34));
  EXPECT_EQ(LMRectEnlargeSize(rect, 5, 6), Rect(1, 2, 35, 46));
  // The origin moves by (5, 6) and the size shrinks by the same amounts, so the right and bottom
  // edges stay at 31 and 42.
  EXPECT_EQ(LMRectTrimLeadingEdges(rect, 5, 6), Rect(6, 8, 25, 34));
  // The insets read top, left, bottom, right: x is 1 - 2 = -1, y is 2 - 1 = 1, the width 30 + 2 +
  // 4 = 36 and the height 40 + 1 + 3 = 44.
  EXPECT_EQ(LMRectOutsetByInsets(rect, {1, 2, 3, 4}), Rect(-1, 1, 36, 44));
  // Floored, also when the inner size is larger: -1.5 becomes -2.
  EXPECT_EQ(LMCenteringOffsetX({10, 0}, {13, 0}), -2);
  // Half of 11 - 4 is 3.5, floored to 3.
  EXPECT_EQ(LMCenteringOffsetY({0, 11}, {0, 4}), 3);

  const auto container = View::make({50, 50, 101, 40});
  // The bounds origin differs from the frame origin to show that neither enters the result. Only
  // sizes count: (101 - 30) / 2 is 35.5, floored to 35, and (40 - 10) / 2 is 15.
  container->setBounds({20, 20, 101, 40});
  const auto view = View::make({0, 0, 30, 10});
  EXPECT_EQ(LMCenteredFrameForView(*view, *container), Rect(35, 15, 30, 10));
}

TEST(LMCoreTest, MidpointStretchableImageUsesTheIntegerHalves) {
  // Odd sizes expose the integer division: 15 / 2 gives a cap of 7 and 7 / 2 gives 3.
  const auto image = LMMidpointStretchableImage(makeImage({15, 7}));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->leftCapWidth(), 7);
  EXPECT_EQ(image->topCapHeight(), 3);
  EXPECT_EQ(LMMidpointStretchableImage(nullptr), nullptr);
}

TEST(LMCoreTest, NonEmptyTestsAcceptOnlyTheirOwnKindWithContent) {
  EXPECT_TRUE(LMIsNonEmptyString(std::string("a")));
  EXPECT_TRUE(LMIsNonEmptyArray(std::vector<std::any>{1}));
  EXPECT_FALSE(LMIsNonEmptyString(std::any()));
  EXPECT_FALSE(LMIsNonEmptyString(std::string()));
  EXPECT_FALSE(LMIsNonEmptyString(42));
  // An array holding a string is still not a string; the test looks at the outer type and not at
  // the elements.
  EXPECT_FALSE(LMIsNonEmptyString(std::vector<std::any>{std::string("a")}));
  EXPECT_FALSE(LMIsNonEmptyArray(std::any()));
  EXPECT_FALSE(LMIsNonEmptyArray(std::vector<std::any>{}));
  EXPECT_FALSE(LMIsNonEmptyArray(std::string("a")));
}

TEST(LMCoreTest, NonRetainingSetComparesByIdentity) {
  auto set = LMCreateNonRetainingMutableSet();
  // Equal text at two addresses. The set compares the pointers, so both go in, and only the
  // repeated insert of &a is a duplicate.
  const std::string a = "x", b = "x";
  set.insert(&a);
  set.insert(&b);
  set.insert(&a);
  EXPECT_EQ(set.size(), 2u);
}

TEST(LMCoreTest, ResourcePathAppendsOnePathComponent) {
  const Bundle bundle("/opt/kb/Resources.bundle");
  EXPECT_EQ(LMResourcePathInBundle(&bundle, "images/a.png"),
            "/opt/kb/Resources.bundle/images/a.png");
  // A leading slash neither doubles the separator nor makes the name an absolute path that
  // replaces the bundle's.
  EXPECT_EQ(LMResourcePathInBundle(&bundle, "/a.png"), "/opt/kb/Resources.bundle/a.png");
}

TEST(LMCoreTest, IdiomAnswersFollowTheMainScreen) {
  {
    // The inner block ends the phone fixture before the pad fixture is built, so the two never
    // overlap.
    loomtest::UiFixture ui(PlatformProfile::phone());
    EXPECT_TRUE(LMDeviceIsPhone());
    EXPECT_FALSE(LMDeviceIsPad());
    EXPECT_TRUE(LMMainScreenIsHighResolution());
    EXPECT_FALSE(LMIsPhoneInLandscape(InterfaceOrientation::Portrait));
    EXPECT_FALSE(LMIsPhoneInLandscape(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_TRUE(LMIsPhoneInLandscape(InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(LMIsPhoneInLandscape(InterfaceOrientation::LandscapeRight));
  }
  loomtest::UiFixture ui(PlatformProfile::pad());
  EXPECT_TRUE(LMDeviceIsPad());
  EXPECT_FALSE(LMDeviceIsPhone());
  // On a pad the answer stays false for landscape too, because the idiom has to match as well as
  // the orientation.
  for (int orientation = 1; orientation <= 4; ++orientation) {
    EXPECT_FALSE(LMIsPhoneInLandscape(static_cast<InterfaceOrientation>(orientation)));
  }
}

TEST(LMCoreTest, StatusBarHeightIsTheThinSideAndZeroWhileHidden) {
  loomtest::UiFixture ui;
  EXPECT_EQ(LMCurrentStatusBarHeight(), 20);
  Application::shared()->rotate(InterfaceOrientation::LandscapeLeft);
  ui.run(1);
  EXPECT_EQ(LMCurrentInterfaceOrientation(), InterfaceOrientation::LandscapeLeft);
  // The bar turns with the interface, yet the result is still its short side of 20 and not its
  // length along the screen.
  EXPECT_EQ(LMCurrentStatusBarHeight(), 20);
  Application::shared()->setStatusBarHidden(true);
  EXPECT_EQ(LMCurrentStatusBarHeight(), 0);
}

TEST(LMCoreTest, ButtonAppliersAskEachStateOnceInOrder) {
  loomtest::UiFixture ui;
  const auto button = View::make<Button>();
  const auto selected = makeImage({2, 2});
  std::vector<std::uint32_t> asked;
  // The provider is called once for each state, from plain to combined, and may return null for
  // states that have no image of their own. Recording the calls fixes both the set of states and
  // their order.
  LMButtonSetStateImages(
      [&](std::uint32_t state) {
        asked.push_back(state);
        return state == ControlStateSelected ? selected : nullptr;
      },
      *button);
  EXPECT_EQ(asked, (std::vector<std::uint32_t>{0, 1, 2, 4, 5}));
  EXPECT_EQ(button->imageForState(ControlStateSelected), selected);

  LMButtonSetStateBackgroundImages([&](std::uint32_t) { return selected; }, *button);
  EXPECT_EQ(button->backgroundImageForState(ControlStateDisabled), selected);

  // Encoding the state in the colour shows which call filled which slot: highlighted and selected
  // together are 5, giving 5 / 5 = 1, and disabled is 2, giving 2 / 5 = 0.4.
  LMButtonSetStateTitleColors(
      [](std::uint32_t state) { return Color::white(static_cast<float>(state) / 5); }, *button);
  EXPECT_EQ(button->titleColorForState(ControlStateHighlighted | ControlStateSelected),
            Color::white(1));
  EXPECT_EQ(button->titleColorForState(ControlStateDisabled), Color::white(0.4f));
}

TEST(LMCoreTest, RenderingDrawsTheBoundsAtTheScreenScale) {
  loomtest::UiFixture ui;
  const auto view = View::make({10, 10, 20, 10});
  // The bounds start at x = 5, so a child at x = 5 must land on the image's left edge. Drawing
  // that ignored the bounds origin would shift it by 10 pixels.
  view->setBounds({5, 0, 20, 10});
  const auto child = View::make({5, 0, 10, 10});
  child->setBackgroundColor(Color::rgba(1, 0, 0));
  view->addSubview(child);

  const auto transparent = LMRenderViewToImage(*view, true);
  ASSERT_TRUE(transparent);
  EXPECT_EQ(transparent->pixelWidth(), 40);
  EXPECT_EQ(transparent->scale(), 2);
  // The child sits at the bounds' origin, so it fills the left half.
  EXPECT_EQ(transparent->pixelAt(2, 2), (Image::Pixel{255, 0, 0, 255}));
  // Pixel 30 is 15 points in, beyond the 10 points the child covers. Nothing is drawn there, so
  // its alpha is 0, or 255 when the second argument asks for an opaque image.
  EXPECT_EQ(transparent->pixelAt(30, 2).alpha, 0);
  EXPECT_EQ(LMRenderViewToImage(*view, false)->pixelAt(30, 2).alpha, 255);

  const auto snapshot = LMImageViewFromViewSnapshot(*view);
  EXPECT_EQ(snapshot->frame(), view->frame());
  EXPECT_EQ(snapshot->image()->pixelAt(30, 2).alpha, 0);

  // A view made without a frame has no area to draw, and the result is null instead of an empty
  // image.
  EXPECT_EQ(LMRenderViewToImage(*View::make(), true), nullptr);
}

}  // namespace
