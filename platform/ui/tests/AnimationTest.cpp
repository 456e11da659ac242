/*
 * Checks view and layer animations under a manual clock, comparing model values with the
 * presentation sampled part way. advance() runs the main run loop for a span of time, so
 * completions and stop calls can arrive during it. Linear timing makes the expected values plain
 * interpolation, and steps that should see an animation finish go slightly past its end.
 */
#include <gtest/gtest.h>

#include <optional>

#include "ImageTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AnimationGroup.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

class AnimationTest : public ::testing::Test {
 protected:
  void advance(double seconds) { RunLoop::main().runFor(seconds); }
  static float opacityOf(const Layer& layer) { return layer.presentation().opacity; }

  // Lives as long as the fixture, so the manual clock is in place for the whole test body.
  ScopedManualClock clock_;
};

class StopRecorder : public AnimationDelegate {
 public:
  void animationDidStart(Animation&) override { ++started; }
  void animationDidStop(Animation&, bool done) override { finished = done; }
  int started = 0;
  // Empty until the stop arrives, which tells "no stop yet" from "stopped unfinished".
  std::optional<bool> finished;
};

TEST_F(AnimationTest, ViewAnimationChangesTheModelAtOnceAndThePresentationOverTime) {
  const auto view = View::make({0, 0, 10, 10});
  std::optional<bool> finished;
  View::animate(
      1, 0, ViewAnimationOptionCurveLinear,
      [&] {
        // The 10-point view starts with its centre at 5, so x travels 100: 30 after a quarter, 80
        // after three.
        view->setCenter({105, 5});
      },
      [&](bool done) { finished = done; });
  EXPECT_EQ(view->center().x, 105);
  EXPECT_NEAR(view->layer().presentation().position.x, 5, 1e-3);
  advance(0.25);
  EXPECT_NEAR(view->layer().presentation().position.x, 30, 1e-3);
  advance(0.5);
  EXPECT_NEAR(view->layer().presentation().position.x, 80, 1e-3);
  // Still empty at 0.75 s; the next step reaches 1.05 s, past the end.
  EXPECT_FALSE(finished);
  advance(0.3);
  EXPECT_EQ(finished, true);
  EXPECT_FALSE(view->layer().hasAnimations());
  EXPECT_EQ(view->layer().presentation().position.x, 105);
}

TEST_F(AnimationTest, SupersededAnimationCompletesUnfinishedAndCurrentStateIsKept) {
  const auto view = View::make({0, 0, 10, 10});
  std::optional<bool> first, second;
  View::animate(
      1, 0, ViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); },
      [&](bool done) { first = done; });
  advance(0.5);
  View::animate(
      1, 0, ViewAnimationOptionCurveLinear | ViewAnimationOptionBeginFromCurrentState,
      [&] { view->setAlpha(1); }, [&](bool done) { second = done; });
  // Starting the second animation on the same property stops the first at once, with no time
  // passed.
  EXPECT_EQ(first, false);
  EXPECT_NEAR(opacityOf(view->layer()), 0.5f, 1e-3) << "starts where the first one was";
  // From 0.5 to 1, halfway is 0.75; a start at the old model value 0 would give 0.5.
  advance(0.5);
  EXPECT_NEAR(opacityOf(view->layer()), 0.75f, 1e-3);
  advance(0.6);
  EXPECT_EQ(second, true);

  // Without begin-from-current-state the new animation starts from the old model value.
  View::animate(1, 0, ViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); });
  advance(0.5);
  // The model already holds 0 from the block before, so the presentation jumps there and does not
  // stay at the 0.5 on screen.
  View::animate(1, 0, ViewAnimationOptionCurveLinear, [&] { view->setAlpha(0.5f); });
  EXPECT_NEAR(opacityOf(view->layer()), 0, 1e-3);
}

TEST_F(AnimationTest, DelayEaseAndBeginCommitStyle) {
  const auto view = View::make({0, 0, 10, 10});
  View::animate(1, 0.5, ViewAnimationOptionCurveEaseIn, [&] { view->setAlpha(0); });
  advance(0.4);
  EXPECT_NEAR(opacityOf(view->layer()), 1, 1e-3) << "holds the start during the delay";
  advance(0.6);  // half way through an ease-in: less than half done
  EXPECT_GT(opacityOf(view->layer()), 0.5f);
  EXPECT_LT(opacityOf(view->layer()), 0.9f);

  std::optional<bool> stopped;
  View::beginAnimations();
  View::setAnimationDuration(2);
  View::setAnimationCurve(ViewAnimationCurve::Linear);
  View::setAnimationDidStop([&](bool done) { stopped = done; });
  view->setBounds({0, 0, 30, 10});
  View::commitAnimations();
  // Width goes from 10 to 30 over 2 s, so 1 s in it is 20.
  advance(1);
  EXPECT_NEAR(view->layer().presentation().bounds.width(), 20, 1e-3);
  advance(1.1);
  EXPECT_EQ(stopped, true);
}

TEST_F(AnimationTest, DisabledAnimationsAndEmptyBlocksStillComplete) {
  const auto view = View::make({0, 0, 10, 10});
  std::optional<bool> finished;
  // With animations off the block adds none, so its completion waits for a run loop turn, which
  // the short advance gives.
  View::setAnimationsEnabled(false);
  View::animate(
      1, [&] { view->setAlpha(0); }, [&](bool done) { finished = done; });
  View::setAnimationsEnabled(true);
  EXPECT_FALSE(view->layer().hasAnimations());
  EXPECT_FALSE(finished) << "the completion comes later, not inside the call";
  advance(0.01);
  EXPECT_EQ(finished, true);

  // Outside a block, a view's layer does not animate.
  view->setAlpha(1);
  EXPECT_FALSE(view->layer().hasAnimations());
}

TEST_F(AnimationTest, StandaloneLayersAnimateImplicitlyUnlessActionsAreDisabled) {
  const auto parent = Layer::create();
  const auto layer = Layer::create();
  layer->setOpacity(0.5f);
  EXPECT_FALSE(layer->hasAnimations()) << "not in a tree yet";
  parent->addSublayer(layer);
  layer->setOpacity(0);
  ASSERT_TRUE(layer->hasAnimations());
  // No duration was set, so 0.25 is the implicit default.
  EXPECT_EQ(layer->animationForKey("opacity")->effectiveDuration(), 0.25);
  advance(0.3);
  EXPECT_FALSE(layer->hasAnimations());

  // Disabling holds for this transaction only; the position change in the next one animates again.
  Transaction::begin();
  Transaction::setDisableActions(true);
  layer->setOpacity(1);
  Transaction::commit();
  EXPECT_FALSE(layer->hasAnimations());
  EXPECT_EQ(opacityOf(*layer), 1);

  Transaction::begin();
  Transaction::setAnimationDuration(2);
  layer->setPosition({10, 0});
  Transaction::commit();
  EXPECT_EQ(layer->animationForKey("position")->effectiveDuration(), 2);
}

TEST_F(AnimationTest, BasicAnimationFillModesAndDelegate) {
  const auto layer = Layer::create();
  const auto delegate = std::make_shared<StopRecorder>();
  auto fade = BasicAnimation::withKeyPath("opacity");
  fade->setFromValue(1.0f);
  fade->setToValue(0.2f);
  fade->setDuration(1);
  fade->setRemovedOnCompletion(false);
  fade->setFillMode(FillMode::Forwards);
  fade->setDelegate(delegate);
  layer->addAnimation(fade, "fade");
  advance(0.5);
  EXPECT_EQ(delegate->started, 1);
  // Halfway from 1 to 0.2 is 0.6.
  EXPECT_NEAR(opacityOf(*layer), 0.6f, 1e-3);
  advance(0.6);
  EXPECT_EQ(delegate->finished, true);
  EXPECT_TRUE(layer->hasAnimations()) << "kept: not removed on completion";
  EXPECT_NEAR(opacityOf(*layer), 0.2f, 1e-3) << "fills forwards";
  EXPECT_EQ(layer->opacity(), 1) << "the model never changed";
  // Removing it uncovers the model's opacity of 1.
  layer->removeAnimation("fade");
  EXPECT_EQ(opacityOf(*layer), 1);

  // Removed before its end: told it did not finish.
  const auto early = std::make_shared<StopRecorder>();
  // The same animation object is added again with a fresh delegate, and no time passes before the
  // removal.
  fade->setDelegate(early);
  layer->addAnimation(fade, "fade");
  layer->removeAllAnimations();
  EXPECT_EQ(early->finished, false);
}

TEST_F(AnimationTest, KeyframesAndGroups) {
  const auto layer = Layer::create();
  auto keyframes = KeyframeAnimation::withKeyPath("position.x");
  keyframes->setValues({0.0f, 100.0f, 100.0f, 0.0f});
  // Key times are fractions of the 2 s duration: 0.5 s is 0.25, half of the first segment, so 50;
  // 1.5 s is 0.75, the end of the flat part; 1.75 s is halfway back down.
  keyframes->setKeyTimes({0, 0.5f, 0.75f, 1});
  keyframes->setDuration(2);
  layer->addAnimation(keyframes, "shake");
  advance(0.5);
  EXPECT_NEAR(layer->presentation().position.x, 50, 1e-3);
  advance(1);
  EXPECT_NEAR(layer->presentation().position.x, 100, 1e-3);
  advance(0.25);
  EXPECT_NEAR(layer->presentation().position.x, 50, 1e-3);
  layer->removeAllAnimations();

  // Paced: equal speed over unequal distances (0 → 10 → 40 over 1 s reaches 10 at 0.25 s).
  keyframes->setValues({0.0f, 10.0f, 40.0f});
  // Four key times are still set for three values; the expected 10 at 0.25 s follows distance
  // alone (10 of 40), where the old times would give 5.
  keyframes->setCalculationMode(KeyframeAnimation::CalculationMode::Paced);
  keyframes->setDuration(1);
  layer->addAnimation(keyframes, "paced");
  advance(0.25);
  EXPECT_NEAR(layer->presentation().position.x, 10, 1e-3);
  layer->removeAllAnimations();

  // Cubic passes through its key values.
  keyframes->setCalculationMode(KeyframeAnimation::CalculationMode::Cubic);
  // The second key time is 0.5, so half a second in the curve must be at its value, 10.
  keyframes->setKeyTimes({0, 0.5f, 1});
  layer->addAnimation(keyframes, "cubic");
  advance(0.5);
  EXPECT_NEAR(layer->presentation().position.x, 10, 1e-3);
  layer->removeAllAnimations();

  auto grow = BasicAnimation::withKeyPath("transform.scale");
  grow->setFromValue(1.0f);
  grow->setToValue(2.0f);
  grow->setDuration(1);
  auto fade = BasicAnimation::withKeyPath("opacity");
  fade->setFromValue(1.0f);
  fade->setToValue(0.0f);
  // Counted from the group's start: the fade runs from 1 s and would end at 2 s, but the group
  // stops at 1.5 s.
  fade->setBeginTime(1);
  fade->setDuration(1);
  auto group = AnimationGroup::make();
  group->setAnimations({grow, fade});
  group->setDuration(1.5);
  layer->addAnimation(group, "group");
  advance(0.5);
  EXPECT_NEAR(layer->presentation().transform.m11, 1.5f, 1e-3);
  EXPECT_EQ(opacityOf(*layer), 1) << "the second child has not begun";
  // At 1.25 s the fade is a quarter done, so 0.75; at 1.55 s the group is gone and opacity is the
  // model's 1 again.
  advance(0.75);
  EXPECT_NEAR(opacityOf(*layer), 0.75f, 1e-3);
  advance(0.3);
  EXPECT_FALSE(layer->hasAnimations()) << "cut at the group's end";
  EXPECT_EQ(opacityOf(*layer), 1);
}

TEST_F(AnimationTest, ColoursBlendButPatternsShowOneEndNeverBlack) {
  const Color tiles = Color::pattern(uitest::blankImage({4, 4}));
  const Color stripes = Color::pattern(uitest::blankImage({2, 8}));
  struct Case {
    Color from;
    Color to;
    Color halfway;
  };
  // Halfway, two plain colours give their mean; with a pattern at either end the starting colour
  // is still shown.
  const Case cases[] = {
      {Color::rgba(1, 1, 1, 1), Color::rgba(0, 0, 0, 1), Color::rgba(0.5f, 0.5f, 0.5f, 1)},
      {tiles, stripes, tiles},
      {Color::white(1), stripes, Color::white(1)},
      {tiles, Color::clear(), tiles},
  };
  for (const auto& c : cases) {
    const auto view = View::make({0, 0, 10, 10});
    view->setBackgroundColor(c.from);
    View::animate(1, 0, ViewAnimationOptionCurveLinear, [&] { view->setBackgroundColor(c.to); });
    advance(0.5);
    EXPECT_EQ(view->layer().presentation().backgroundColor, c.halfway)
        << c.from.description() << " to " << c.to.description();
    // At 1.1 s the animation is over and the end value shows, pattern or not.
    advance(0.6);
    EXPECT_EQ(view->layer().presentation().backgroundColor, c.to);
  }
}

}  // namespace
}  // namespace platform
