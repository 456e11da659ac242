/*
 * Checks the layout and timing of the toast, one shared view that successive messages reuse. Each
 * test shows a message, compares frames with the fake engine's fixed text sizes, or runs time
 * forward to see when the box fades.
 */
#include "Shared/Feedback/UI/VSHToast.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

using platform::Rect;

// The fake engine: bold 13 is 7.8 points a character and 15.6 a line, measured up to whole
// points.
class ToastTest : public ::testing::Test, public kbtest::UiWindowTestEnvironment {
 protected:
  // The shared toast outlives each test, so a leftover timer or superview would carry over into
  // the next one.
  ~ToastTest() override {
    VSHToast::setToastHideTimer(nullptr);
    VSHToast::toast()->removeFromSuperview();
  }
  std::shared_ptr<VSHToast> toast = VSHToast::toast();
};

TEST_F(ToastTest, BottomToastSitsAboveTheBottomEdgeAndHidesAfterItsTime) {
  toast->showToast("Sent", 3);
  EXPECT_EQ(toast->superview(), window);
  EXPECT_EQ(toast->alpha(), 1);
  // Label 4 × 7.8 → 32 wide, 16 high; the box 10 larger; 320 × 568 screen.
  EXPECT_EQ(toast->frame(), (Rect{139, 568 - 50 - 26, 42, 26}));
  EXPECT_EQ(toast->messageLabel()->frame(), (Rect{5, 5, 32, 16}));
  EXPECT_FALSE(toast->spinner()->isAnimating());

  run(2.9);
  EXPECT_EQ(toast->alpha(), 1);
  // Passes the 3-second mark by 0.1, then allows for the whole fade.
  run(0.2 + VSHToast::kFadeOutDuration);
  EXPECT_EQ(toast->alpha(), 0);
  EXPECT_EQ(toast->superview(), window);
}

TEST_F(ToastTest, ASecondMessageReusesTheBoxAndRestartsTheHideTime) {
  toast->showToast("One", 3);
  run(2);
  VSHToast::showCenteredToast("Second message", 3);
  EXPECT_EQ(VSHToast::toast(), toast);
  EXPECT_EQ(toast->messageLabel()->text(), "Second message");
  EXPECT_FLOAT_EQ(toast->frame().minY(), std::floor((568 - toast->frame().height()) / 2));
  // Now 4 seconds after the first message: its own timer, had it survived, would have hidden the
  // box at 3.
  run(2);
  EXPECT_EQ(toast->alpha(), 1);
  run(1.6);
  EXPECT_EQ(toast->alpha(), 0);
}

TEST_F(ToastTest, SpinnerToastStaysUntilHidden) {
  VSHToast::showToastWithSpinner("Wait");
  EXPECT_TRUE(toast->spinner()->isAnimating());
  const float side = vxt_lineHeight(toast->messageLabel()->font());
  EXPECT_FLOAT_EQ(side, 16);
  EXPECT_EQ(toast->spinner()->frame(), (Rect{5, 5, side, side}));
  EXPECT_FLOAT_EQ(toast->messageLabel()->frame().minX(), side + 10);
  // 32 + 10 + 16 + 5 gives 63 points.
  EXPECT_FLOAT_EQ(toast->frame().width(), 32 + 10 + side + 5);
  run(60);
  EXPECT_EQ(toast->alpha(), 1);
  VSHToast::hideToast();
  run(1);
  EXPECT_EQ(toast->alpha(), 0);
}

TEST_F(ToastTest, LongTextWrapsWithinThreeQuartersOfTheScreen) {
  // 60 × 7.8 is 468 points, well over three quarters of 320, which is 240.
  toast->showToast(std::string(60, 'x'), 1);
  EXPECT_LE(toast->messageLabel()->frame().width(), 240);
  EXPECT_GT(toast->messageLabel()->frame().height(), 15.6f);
}

}  // namespace
