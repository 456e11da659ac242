/*
 * Drives one 40 by 40 indicator through starting, stopping and leaving its superview by running
 * the main run loop for set times under a manual clock, and checks stage, visibility, colours and
 * delegate calls. Times add up within a test, so changing one run moves every later check. The
 * fixture makes the clock before the indicator, and so destroys it after the indicator.
 */
#include "ui-toolkit/activity-indicator/VELActivityIndicator.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace {

using platform::Color;

class CountingDelegate : public VELActivityIndicatorDelegate {
 public:
  void loadingAnimationFinished(VELActivityIndicator&) override { ++finished; }
  int finished = 0;
};

class ActivityIndicatorTest : public ::testing::Test {
 protected:
  void run(double seconds) { platform::RunLoop::main().runFor(seconds); }

  platform::ScopedManualClock clock;
  // The fixture owns the delegate because the indicator holds it only weakly; without this member
  // it would be gone before the finish.
  std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
  std::shared_ptr<VELActivityIndicator> indicator =
      VELActivityIndicator::create({0, 0, 40, 40}, delegate);
};

TEST_F(ActivityIndicatorTest, HalvesTurnAboutTheDiscCentre) {
  for (const auto& half : {indicator->topHalf(), indicator->bottomHalf(), indicator->flipper()}) {
    // 40 + 6 wide and 40 / 2 + 3 high.
    EXPECT_EQ(half->bounds().size, (platform::Size{46, 23}));
    EXPECT_EQ(half->center(), (platform::Point{20, 20}));
    EXPECT_TRUE(half->isHidden());
  }
  EXPECT_FLOAT_EQ(indicator->flipper()->layer().zPosition(), 40);
}

TEST_F(ActivityIndicatorTest, EmptyIndicatorDoesNotStart) {
  const auto empty = VELActivityIndicator::create({}, delegate);
  empty->startAnimating();
  EXPECT_FALSE(empty->isAnimating());
  EXPECT_FALSE(empty->timer());
}

TEST_F(ActivityIndicatorTest, StartingTwiceKeepsOneTimer) {
  indicator->startAnimating();
  const auto timer = indicator->timer();
  ASSERT_TRUE(timer);
  run(0.1);
  indicator->startAnimating();
  EXPECT_EQ(indicator->timer(), timer);
  // 0.1 s at 0.02 s a frame is 5 ticks, so the second start did not reset the count.
  EXPECT_EQ(indicator->frameNumber(), 5);
}

TEST_F(ActivityIndicatorTest, StopDuringStartWaitsForTheFirstQuarterBoundary) {
  indicator->startAnimating();
  run(0.1);
  indicator->stopAnimating();
  // Frames 0 to 32 tick until 0.66 s, the normal stage begins at 0.68 s and its first tick, at
  // 0.70 s, is a quarter boundary.
  run(0.59);
  // 0.1 + 0.59 = 0.69 s, just short of the boundary tick at 0.70 s.
  EXPECT_EQ(indicator->stage(), VELActivityIndicator::StageNormal);
  EXPECT_FALSE(indicator->topHalf()->isHidden());
  // Now at 0.71 s, past the boundary tick.
  run(0.02);
  EXPECT_TRUE(indicator->topHalf()->isHidden());
  EXPECT_TRUE(indicator->isAnimating());
  // The ending starts 0.42 s later and the finish comes 0.64 s later.
  run(0.43);
  // 0.71 + 0.43 = 1.14 s, past the ending's start at 0.70 + 0.42 = 1.12 s.
  EXPECT_EQ(indicator->stage(), VELActivityIndicator::StageEnding);
  EXPECT_TRUE(indicator->bottomHalf()->isHidden());
  EXPECT_EQ(delegate->finished, 0);
  // Reaches 1.36 s; the finish was due at 0.70 + 0.64 = 1.34 s.
  run(0.22);
  EXPECT_EQ(delegate->finished, 1);
  EXPECT_FALSE(indicator->isAnimating());
  EXPECT_FALSE(indicator->timer());
  EXPECT_TRUE(indicator->flipper()->isHidden());
}

TEST_F(ActivityIndicatorTest, ImmediateStopDuringAGracefulOneFinishesOnce) {
  indicator->startAnimating();
  indicator->stopAnimating();
  // 0.75 s lies between the boundary tick at 0.70 s and the ending at 1.12 s, so delayed steps are
  // still waiting when the immediate stop comes.
  run(0.75);
  indicator->stopAnimatingImmediately();
  EXPECT_EQ(delegate->finished, 1);
  // Runs past the times of those waiting steps, which must neither finish a second time nor enter
  // the ending stage.
  run(1.0);
  EXPECT_EQ(delegate->finished, 1);
  EXPECT_NE(indicator->stage(), VELActivityIndicator::StageEnding);
}

TEST_F(ActivityIndicatorTest, LeavingTheSuperviewStopsAndTellsTheDelegate) {
  const auto container = platform::View::make({0, 0, 100, 100});
  container->addSubview(indicator);
  indicator->startAnimating();
  run(0.1);
  indicator->removeFromSuperview();
  EXPECT_FALSE(indicator->isAnimating());
  EXPECT_EQ(delegate->finished, 1);
  EXPECT_TRUE(indicator->topHalf()->isHidden());
  const int frame = indicator->frameNumber();
  run(0.1);
  // An unchanged frame number after another five intervals shows that ticking has stopped.
  EXPECT_EQ(indicator->frameNumber(), frame);
}

TEST_F(ActivityIndicatorTest, ColourFamiliesRunPastTheirStartColour) {
  const auto blue = indicator->blueColorArray();
  ASSERT_EQ(blue.size(), 12u);
  const auto rgb = [](const Color& color) { return *color.rgbaComponents(); };
  EXPECT_NEAR(rgb(blue[1]).red * 255, 60, 1e-3);
  EXPECT_NEAR(rgb(blue[11]).blue * 255, 189, 1e-3);
  // 10 % beyond the start: 33 + (60 - 33) * 1.1.
  EXPECT_NEAR(rgb(blue[0]).red * 255, 62.7, 1e-3);
  for (const auto* family : {&indicator->redColorArray(), &indicator->yellowColorArray(),
                             &indicator->greenColorArray()}) {
    EXPECT_EQ(family->size(), 12u);
  }
}

TEST_F(ActivityIndicatorTest, FlipperUsesEveryColourOfItsFamily) {
  indicator->startAnimating();
  std::vector<bool> seen(12, false);
  const auto& blue = indicator->blueColorArray();
  // 22 frames are twice kFamilyFrameCount. All 12 entries must turn up, including element 0, which
  // lies beyond the start colour.
  for (int frame = 0; frame < 22; ++frame) {
    run(VELActivityIndicator::kFrameInterval);
    for (std::size_t i = 0; i < blue.size(); ++i) {
      if (indicator->flipper()->color() == blue[i]) seen[i] = true;
    }
  }
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << i;
}

}  // namespace
