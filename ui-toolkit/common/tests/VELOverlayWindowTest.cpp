/*
 * Checks a window that keeps a stack of overlay views in a container above its other content. The
 * tests activate and remove overlays, then look at the order, visibility, modality and hit testing
 * that follow from the container's current children. Further tests post status bar orientation
 * changes, which turn the container just on a platform without a fixed coordinate space. The last
 * one checks that the window can be released while such notifications are still being sent.
 */
#include "ui-toolkit/common/VELOverlayWindow.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "ui-toolkit/common/tests/VELTestSupport.h"

using namespace platform;

namespace {

class VELOverlayWindowTest : public testing::Test {
 protected:
  // The profile is a parameter so that a derived fixture can change platform features before the
  // window is made.
  explicit VELOverlayWindowTest(PlatformProfile profile = PlatformProfile::phone())
      : ui(profile), window(VELOverlayWindow::make()) {
    window->makeKeyAndVisible();
  }

  std::vector<std::shared_ptr<View>> views(int count) {
    std::vector<std::shared_ptr<View>> made;
    for (int i = 0; i < count; ++i) made.push_back(View::make({0, 0, 10, 10}));
    return made;
  }

  // The window's own list and the container's subviews must agree, from the lowest overlay to the
  // topmost; a mismatch would show or hit test overlays in another order than the one reported.
  void expectOrder(const std::vector<std::shared_ptr<View>>& expected) {
    EXPECT_EQ(window->overlays(), expected);
    EXPECT_EQ(window->overlayView()->subviews(), expected);
  }

  // Stands in for the application by posting the notification directly, so the window's handler
  // runs without a device turn.
  static void postOrientation(InterfaceOrientation orientation) {
    NotificationCenter::defaultCenter().post(
        kApplicationWillChangeStatusBarOrientationNotification,
        {{kApplicationStatusBarOrientationUserInfoKey, orientation}});
  }

  // Declared before the window, so the platform profile is in place when the window is made and is
  // still there when it is destroyed.
  veltest::UiFixture ui;
  std::shared_ptr<VELOverlayWindow> window;
};

class VELOverlayWindowTurningTest : public VELOverlayWindowTest {
 protected:
  static PlatformProfile turningProfile() {
    auto profile = PlatformProfile::phone();
    // With this feature off, coordinates do not follow the orientation by themselves, and the
    // container has to turn.
    profile.features.fixedCoordinateSpace = false;
    return profile;
  }
  VELOverlayWindowTurningTest() : VELOverlayWindowTest(turningProfile()) {}
};

TEST_F(VELOverlayWindowTest, OverlaysAreOrderedByLevelAndThenByArrival) {
  const auto v = views(4);
  window->activateOverlay(v[0], 1);
  window->activateOverlay(v[1], 3);
  window->activateOverlay(v[2], 2);
  expectOrder({v[0], v[2], v[1]});
  window->activateOverlay(v[3], 3);
  // Views 1 and 3 share level 3, and the one that arrived later goes on top.
  expectOrder({v[0], v[2], v[1], v[3]});
  EXPECT_EQ(window->windowLevelForOverlay(*v[2]), 2);

  // Activating again moves the overlay to its new level.
  window->activateOverlay(v[1], 0.5f);
  // Level 0.5 is below level 1, so the view drops from near the top to the bottom, and it is
  // listed once, not twice.
  expectOrder({v[1], v[0], v[2], v[3]});
  EXPECT_EQ(window->windowLevelForOverlay(*v[1]), 0.5f);

  // A null overlay is ignored and leaves the four existing ones in place.
  window->activateOverlay(nullptr, 1);
  EXPECT_EQ(window->overlays().size(), 4u);
}

TEST_F(VELOverlayWindowTest, OverlaysFillTheContainerAndStayAboveTheWindowsOtherViews) {
  const auto overlay = View::make({5, 5, 10, 10});
  window->activateOverlay(overlay, 1);
  // Activation replaces the overlay's own frame of 10 by 10 with the whole window.
  EXPECT_EQ(overlay->frame(), window->bounds());
  EXPECT_EQ(overlay->autoresizingMask(), AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);

  const auto content = View::make(window->bounds());
  window->addSubview(content);
  EXPECT_EQ(window->subviews().back(), window->overlayView());
}

TEST_F(VELOverlayWindowTest, TouchesOnEmptyContainerPartsFallThrough) {
  const auto content = View::make(window->bounds());
  window->addSubview(content);
  const auto overlay = View::make({0, 0, 100, 100});
  window->activateOverlay(overlay, 1);
  // Activation stretched the overlay over the window, so it is shrunk again to leave part of the
  // container empty. Bounds of 100 by 100 around the centre (50, 50) cover 0 to 100 on both axes,
  // and (200, 300) falls outside.
  overlay->setBounds({0, 0, 100, 100});
  overlay->setCenter({50, 50});
  const auto button = View::make({10, 10, 20, 20});
  overlay->addSubview(button);

  EXPECT_EQ(window->hitTest({15, 15}), button);
  EXPECT_EQ(window->hitTest({50, 50}), overlay);
  EXPECT_EQ(window->hitTest({200, 300}), content);
  // The container must not answer for itself, or it would swallow touches meant for the content
  // below.
  EXPECT_EQ(window->overlayView()->hitTest({200, 300}), nullptr);
}

TEST_F(VELOverlayWindowTest, RemovingOverlaysUpdatesVisibilityAndModality) {
  EXPECT_TRUE(window->overlayView()->isHidden());
  const auto v = views(2);
  v[1]->setAccessibilityViewIsModal(true);
  window->activateOverlay(v[0], 1);
  EXPECT_FALSE(window->overlayView()->isHidden());
  EXPECT_FALSE(window->overlayView()->accessibilityViewIsModal());
  window->activateOverlay(v[1], 2);
  EXPECT_TRUE(window->overlayView()->accessibilityViewIsModal());

  // Removed from the container by any means, an overlay is forgotten with its level.
  v[1]->removeFromSuperview();
  expectOrder({v[0]});
  // An overlay the window does not know reports level 0.
  EXPECT_EQ(window->windowLevelForOverlay(*v[1]), 0);
  EXPECT_FALSE(window->overlayView()->accessibilityViewIsModal());

  const auto bystander = View::make();
  const auto holder = View::make();
  holder->addSubview(bystander);
  // Deactivating a view that is not an overlay must leave it in its own parent.
  window->deactivateOverlay(bystander);
  EXPECT_EQ(bystander->superview(), holder);

  window->deactivateOverlay(v[0]);
  EXPECT_EQ(v[0]->superview(), nullptr);
  EXPECT_TRUE(window->overlays().empty());
  EXPECT_TRUE(window->overlayView()->isHidden());
  EXPECT_FALSE(window->overlayView()->accessibilityViewIsModal());
}

TEST_F(VELOverlayWindowTest, WithAFixedCoordinateSpaceOrientationLeavesTheContainerAlone) {
  postOrientation(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(window->overlayView()->transform(), AffineTransform::identity());
  EXPECT_EQ(window->overlayView()->bounds(), window->bounds());
}

TEST_F(VELOverlayWindowTurningTest, TheContainerTurnsWithTheStatusBar) {
  const Rect portrait = window->bounds();
  // A quarter turn swaps width and height, while a half turn keeps the portrait bounds.
  const Rect turned{0, 0, portrait.size.height, portrait.size.width};
  struct Case {
    InterfaceOrientation orientation;
    float angle;
    Rect bounds;
  };
  const float pi = std::numbers::pi_v<float>;
  // The cases run one after another on the same window, so each turn must be set from upright and
  // not added to the last. After pi / 2, the second case expects -pi / 2 rather than 0.
  for (const auto& c : std::vector<Case>{{InterfaceOrientation::LandscapeLeft, pi / 2, turned},
                                         {InterfaceOrientation::LandscapeRight, -pi / 2, turned},
                                         {InterfaceOrientation::PortraitUpsideDown, pi, portrait},
                                         {InterfaceOrientation::Portrait, 0, portrait}}) {
    postOrientation(c.orientation);
    EXPECT_EQ(window->overlayView()->bounds(), c.bounds);
    EXPECT_EQ(window->overlayView()->transform(), AffineTransform::rotation(c.angle));
  }
}

TEST_F(VELOverlayWindowTest, AGoneWindowNoLongerHearsOrientationChanges) {
  const std::weak_ptr<VELOverlayWindow> weak = window;
  // The fixture's window becomes key first, so that the test's pointer is the last one holding the
  // overlay window when it is reset.
  ui.window->makeKeyAndVisible();
  window.reset();
  EXPECT_TRUE(weak.expired());
  // Posting after the window is gone must reach no handler that still refers to it.
  postOrientation(InterfaceOrientation::LandscapeLeft);
}

}  // namespace
