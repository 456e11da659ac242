/*
 * Checks how tap, pan and long press recognizers compete for the same touches, and what the views
 * beneath still receive. A GestureScene nests two logging views and attaches recognizers whose
 * actions write "name:state" to one log, so the winner and the order of states can be compared.
 * Two tables replay canned gestures, one for arbitration and one for counting taps; the remaining
 * tests examine single recognizers step by step. Time moves when a test runs the main run loop,
 * which is how multi-tap intervals and press durations elapse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

const char* stateName(GestureRecognizerState state) {
  // There is no default label, so a compiler that warns about unhandled enumerators will point
  // here when a state is added.
  switch (state) {
    case GestureRecognizerState::Possible:
      return "possible";
    case GestureRecognizerState::Began:
      return "began";
    case GestureRecognizerState::Changed:
      return "changed";
    case GestureRecognizerState::Ended:
      return "ended";
    case GestureRecognizerState::Cancelled:
      return "cancelled";
    case GestureRecognizerState::Failed:
      return "failed";
  }
  return "?";
}

// Logs the touches that get past the recognizers. The tap count is noted when a finger lands, so
// it is known even for a touch that later turns into a drag.
class TapCountLogView : public View {
 public:
  void touchesBegan(const TouchSet& touches, const Event&) override {
    log.emplace_back("began");
    tapCounts.push_back(touches.front()->tapCount());
  }
  void touchesMoved(const TouchSet&, const Event&) override { log.emplace_back("moved"); }
  void touchesEnded(const TouchSet&, const Event&) override { log.emplace_back("ended"); }
  void touchesCancelled(const TouchSet&, const Event&) override { log.emplace_back("cancelled"); }
  std::vector<std::string> log;
  std::vector<std::int32_t> tapCounts;
};

// Recognizers that decline to stop others, or to be stopped.
class TapThatCannotPrevent : public TapGestureRecognizer {
 public:
  // Recognizing this tap leaves other recognizers free to recognize as well.
  bool canPreventGestureRecognizer(const GestureRecognizer&) const override { return false; }
};

class TapThatCannotBePrevented : public TapGestureRecognizer {
 public:
  // The opposite side of the same decision: another recognizer's success does not stop this one.
  bool canBePreventedByGestureRecognizer(const GestureRecognizer&) const override { return false; }
};

// Gives one fixed answer to each question, whichever recognizers are involved. An empty optional
// expresses no opinion and leaves the recognizer's own behaviour in force, so a case sets just the
// answer it is about.
class Delegate : public GestureRecognizerDelegate {
 public:
  std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer&) override {
    return shouldBegin;
  }
  std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer&,
                                                          const Touch&) override {
    return shouldReceive;
  }
  std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&,
                                                                     GestureRecognizer&) override {
    return simultaneous;
  }
  std::optional<bool> gestureRecognizerShouldRequireFailureOf(GestureRecognizer&,
                                                              GestureRecognizer&) override {
    return requiresFailure;
  }
  std::optional<bool> gestureRecognizerShouldBeRequiredToFailBy(GestureRecognizer&,
                                                                GestureRecognizer&) override {
    return requiredToFail;
  }
  std::optional<bool> shouldBegin;
  std::optional<bool> requiresFailure;
  std::optional<bool> requiredToFail;
  std::optional<bool> shouldReceive;
  std::optional<bool> simultaneous;
};

// outer (0,0,200,200) holds inner (50,50,100,100); gestures start at (100,100), inside both.
struct GestureScene {
  GestureScene() {
    window->makeKeyAndVisible();
    window->addSubview(outer);
    outer->addSubview(inner);
  }

  // Attaches a recognizer that logs each action it sends, and returns it for further setup.
  // Callers may drop the result, since the view keeps the recognizer.
  template <class T>
  std::shared_ptr<T> add(const std::shared_ptr<View>& view, const std::string& name,
                         std::int32_t taps = 1) {
    auto recognizer = std::make_shared<T>();
    // Just tap recognizers have a required tap count. For other types this branch is not compiled
    // and taps is ignored.
    if constexpr (std::is_base_of_v<TapGestureRecognizer, T>) {
      recognizer->setNumberOfTapsRequired(taps);
    }
    // The action captures this, so a scene has to stay where it was built for as long as its
    // recognizers can fire.
    recognizer->addAction(
        [this, name](GestureRecognizer& r) { log.push_back(name + ":" + stateName(r.state())); });
    view->addGestureRecognizer(recognizer);
    return recognizer;
  }

  void tap() {
    window->sendTouch(1, TouchPhase::Began, {100, 100});
    window->sendTouch(1, TouchPhase::Ended, {100, 100});
  }
  void doubleTap() {
    tap();
    // Short enough to join both taps: the multi-tap table still counts a pause of 0.3 s but not
    // one of 0.5 s.
    RunLoop::main().runFor(0.2);
    tap();
  }
  // A single tap that waits for a double tap to fail.
  void addSingleAndDoubleTap() {
    auto single = add<TapGestureRecognizer>(inner, "single");
    // The single tap is held back until the double tap fails, so it fires after a delay and not at
    // all when the double tap succeeds.
    single->requireGestureRecognizerToFail(add<TapGestureRecognizer>(inner, "double", 2));
  }
  // The moves lie 4, 30 and 40 points from the start. The first is too small to begin a pan, the
  // second begins it, the third changes it and the lift ends it. The same 30 points are too many
  // for a tap.
  void drag() {
    window->sendTouch(1, TouchPhase::Began, {100, 100});
    window->sendTouch(1, TouchPhase::Moved, {104, 100});
    window->sendTouch(1, TouchPhase::Moved, {130, 100});
    window->sendTouch(1, TouchPhase::Moved, {140, 100});
    window->sendTouch(1, TouchPhase::Ended, {140, 100});
  }
  void hold() {
    window->sendTouch(1, TouchPhase::Began, {100, 100});
    // Longer than a long press needs, while 0.4 s is too short in the long press test below.
    RunLoop::main().runFor(0.6);
    window->sendTouch(1, TouchPhase::Ended, {100, 100});
  }

  ScopedManualClock clock;
  std::shared_ptr<Window> window = Window::make();
  // The gestures' start at (100,100) is (50,50) in inner, well away from its edges, so the touches
  // land on inner and concern the recognizers of both views.
  std::shared_ptr<TapCountLogView> outer = View::make<TapCountLogView>({0, 0, 200, 200});
  std::shared_ptr<TapCountLogView> inner = View::make<TapCountLogView>({50, 50, 100, 100});
  std::vector<std::string> log;
};

struct ArbitrationCase {
  const char* name;
  std::function<void(GestureScene&)> setUp;
  // Accepts a member function such as &GestureScene::tap as well as a lambda, because
  // std::function calls a member pointer on its first argument.
  std::function<void(GestureScene&)> gesture;
  std::vector<std::string> expected;
  // What the inner view saw of the touches, when the case is about that.
  std::optional<std::vector<std::string>> innerTouches = std::nullopt;
};

TEST(GestureRecognizerTest, ArbitrationTable) {
  // One delegate serves the whole table. The loop sets it back to a default Delegate before each
  // case, so answers do not carry over.
  const auto delegate = std::make_shared<Delegate>();
  const std::vector<ArbitrationCase> cases = {
      {"tap alone",
       [](GestureScene& s) { s.add<TapGestureRecognizer>(s.inner, "tap"); },
       &GestureScene::tap,
       {"tap:ended"}},
      {"tap beats pan on a short touch",
       [](GestureScene& s) {
         // The finger never moves, so the pan has nothing to begin with and just the tap reports.
         s.add<TapGestureRecognizer>(s.inner, "tap");
         s.add<PanGestureRecognizer>(s.inner, "pan");
       },
       &GestureScene::tap,
       {"tap:ended"}},
      {"pan beats tap on a drag",
       [](GestureScene& s) {
         // The pan sits on the outer view but still follows a touch that landed on inner. The tap
         // drops out when the finger goes too far.
         s.add<TapGestureRecognizer>(s.inner, "tap");
         s.add<PanGestureRecognizer>(s.outer, "pan");
       },
       &GestureScene::drag,
       {"pan:began", "pan:changed", "pan:ended"}},
      {"inner pan wins over outer pan",
       [](GestureScene& s) {
         // The outer pan is added first, so the inner one's win cannot come from the order of
         // adding.
         s.add<PanGestureRecognizer>(s.outer, "outer");
         s.add<PanGestureRecognizer>(s.inner, "inner");
       },
       &GestureScene::drag,
       {"inner:began", "inner:changed", "inner:ended"}},
      {"simultaneous pans both run",
       [&](GestureScene& s) {
         // Consent from one side is enough: just the inner pan has a delegate, yet both run. At
         // each step inner reports before outer, although it was added later.
         s.add<PanGestureRecognizer>(s.outer, "outer");
         s.add<PanGestureRecognizer>(s.inner, "inner")->setDelegate(delegate);
         delegate->simultaneous = true;
       },
       &GestureScene::drag,
       {"inner:began", "outer:began", "inner:changed", "outer:changed", "inner:ended",
        "outer:ended"}},
      {"tap waits for the long press to fail",
       [](GestureScene& s) {
         // The lift comes before the press duration is over, which fails the press and releases
         // the waiting tap.
         auto tap = s.add<TapGestureRecognizer>(s.inner, "tap");
         tap->requireGestureRecognizerToFail(s.add<LongPressGestureRecognizer>(s.inner, "press"));
       },
       &GestureScene::tap,
       {"tap:ended"}},
      {"a long press that recognizes fails the tap waiting on it",
       [](GestureScene& s) {
         // Here the finger stays down for 0.6 s. The press begins, so the tap's condition can no
         // longer be met and it logs nothing.
         auto tap = s.add<TapGestureRecognizer>(s.inner, "tap");
         tap->requireGestureRecognizerToFail(s.add<LongPressGestureRecognizer>(s.inner, "press"));
       },
       &GestureScene::hold,
       {"press:began", "press:ended"}},
      {"a tap that requires another to fail loses when that one recognizes",
       [](GestureScene& s) {
         // Both taps complete on the same lift. Without the requirement inner would win, but it
         // has to wait for outer, and outer recognizes.
         auto inner = s.add<TapGestureRecognizer>(s.inner, "inner");
         inner->requireGestureRecognizerToFail(s.add<TapGestureRecognizer>(s.outer, "outer"));
       },
       &GestureScene::tap,
       {"outer:ended"}},
      {"a delegate refusing to begin leaves the gesture to the other",
       [&](GestureScene& s) {
         // Nothing is logged. The pan may not begin, and the drag moves too far for the tap.
         s.add<TapGestureRecognizer>(s.inner, "tap");
         s.add<PanGestureRecognizer>(s.outer, "pan")->setDelegate(delegate);
         delegate->shouldBegin = false;
       },
       &GestureScene::drag,
       {}},
      {"a recognizer refusing the touch never sees it",
       [&](GestureScene& s) {
         s.add<TapGestureRecognizer>(s.inner, "tap")->setDelegate(delegate);
         delegate->shouldReceive = false;
       },
       &GestureScene::tap,
       {}},
      {"a delegate can make a tap wait for another to fail",
       [&](GestureScene& s) {
         // Has the same effect as the explicit requirement two cases above, but the answer comes
         // from the waiting recognizer's delegate while the touch is handled.
         s.add<TapGestureRecognizer>(s.inner, "inner")->setDelegate(delegate);
         s.add<TapGestureRecognizer>(s.outer, "outer");
         delegate->requiresFailure = true;
       },
       &GestureScene::tap,
       {"outer:ended"}},
      {"a delegate can make others wait for its recognizer to fail",
       [&](GestureScene& s) {
         // The delegate belongs to the recognizer being waited for. Inner would normally win, but
         // now it is held until outer fails, and outer begins instead.
         s.add<PanGestureRecognizer>(s.outer, "outer")->setDelegate(delegate);
         s.add<PanGestureRecognizer>(s.inner, "inner");
         delegate->requiredToFail = true;
       },
       &GestureScene::drag,
       {"outer:began", "outer:changed", "outer:ended"}},
      {"a tap that cannot prevent others lets the outer tap recognize too",
       [](GestureScene& s) {
         // Inner recognizes first but does not fail outer, so both taps report from one lift.
         s.add<TapThatCannotPrevent>(s.inner, "inner");
         s.add<TapGestureRecognizer>(s.outer, "outer");
       },
       &GestureScene::tap,
       {"inner:ended", "outer:ended"}},
      {"a tap that cannot be prevented recognizes after the inner one",
       [](GestureScene& s) {
         // The result matches the case above for a different reason: inner does try to prevent
         // outer, and outer refuses.
         s.add<TapGestureRecognizer>(s.inner, "inner");
         s.add<TapThatCannotBePrevented>(s.outer, "outer");
       },
       &GestureScene::tap,
       {"inner:ended", "outer:ended"}},
      {"a recognizing tap cancels the view's touch",
       [](GestureScene& s) { s.add<TapGestureRecognizer>(s.inner, "tap"); },
       &GestureScene::tap,
       {"tap:ended"},
       {{"began", "cancelled"}}},
      {"delaying the beginning keeps a recognized tap from the view altogether",
       [](GestureScene& s) {
         // The beginning is held while the tap is undecided. Once the tap recognizes, the held
         // touch is dropped, so the view gets no cancellation either.
         s.add<TapGestureRecognizer>(s.inner, "tap")->setDelaysTouchesBegan(true);
       },
       &GestureScene::tap,
       {"tap:ended"},
       {{}}},
      {"a failing tap hands the held beginning and moves over in order",
       [](GestureScene& s) {
         // The tap has failed by the 30 point move. What was held is handed over first and later
         // touches follow directly, so the view ends up with the complete sequence.
         s.add<TapGestureRecognizer>(s.inner, "tap")->setDelaysTouchesBegan(true);
       },
       &GestureScene::drag,
       {},
       {{"began", "moved", "moved", "moved", "ended"}}},
      {"a double tap holds the first lift and cancels both touches when it recognizes",
       [](GestureScene& s) { s.add<TapGestureRecognizer>(s.inner, "double", 2); },
       &GestureScene::doubleTap,
       {"double:ended"},
       {{"began", "began", "cancelled", "cancelled"}}},
      {"without delaying ends the first lift reaches the view at once",
       [](GestureScene& s) {
         // In the case above the first lift is held, so both touches are cancelled together at the
         // end. Here the first touch has already ended for the view, and just the second can still
         // be cancelled.
         s.add<TapGestureRecognizer>(s.inner, "double", 2)->setDelaysTouchesEnded(false);
       },
       &GestureScene::doubleTap,
       {"double:ended"},
       {{"began", "ended", "began", "cancelled"}}},
      {"a double tap that times out hands the held lift to the view",
       [](GestureScene& s) {
         s.add<TapGestureRecognizer>(s.inner, "double", 2)->setCancelsTouchesInView(false);
       },
       [](GestureScene& s) {
         s.tap();
         RunLoop::main().runFor(0.3);
         // At 0.3 s the double tap may still succeed, so the lift has not been delivered. The
         // loop's final second of running lets it fail, and then "ended" arrives.
         EXPECT_EQ(s.inner->log, std::vector<std::string>{"began"}) << "still held";
       },
       {},
       {{"began", "ended"}}},
  };
  for (const auto& test : cases) {
    *delegate = Delegate{};
    // A new scene for each case starts with empty logs and no recognizers, so setUp has to run
    // before the gesture.
    GestureScene scene;
    test.setUp(scene);
    test.gesture(scene);
    RunLoop::main().runFor(1);  // any multi-tap interval runs out
    EXPECT_EQ(scene.log, test.expected) << test.name;
    // An absent list skips this check, whereas a list that is present but empty demands that the
    // view saw nothing.
    if (test.innerTouches) {
      EXPECT_EQ(scene.inner->log, *test.innerTouches) << test.name;
    }
    // Every recognizer is ready for the next sequence.
    for (const auto& view : {scene.outer, scene.inner}) {
      for (const auto& recognizer : view->gestureRecognizers()) {
        EXPECT_EQ(recognizer->state(), GestureRecognizerState::Possible) << test.name;
      }
    }
  }
}

struct MultiTapCase {
  const char* name;
  // Each touch: the pause before it, where it comes down and where it lifts.
  struct Step {
    double pause;
    Point down;
    Point up;
  };
  std::vector<Step> steps;
  // One count for each touch that lands on inner, including touches that do not end as taps.
  std::vector<std::int32_t> tapCounts;
  std::vector<std::string> fired;
};

TEST(GestureRecognizerTest, MultiTapTable) {
  // Measured from here, near is 30 points away and far is 46. Inner covers 50 to 150 on both axes,
  // so all three points land on it.
  const Point here{100, 100};
  const Point near{130, 100};  // within the multi-tap distance, beyond a tap's wander
  const Point far{100, 146};   // beyond the multi-tap distance, still on the inner view
  // In the drag case the second touch lands soon and close enough to count 2, then moves 50 points
  // and spoils the series, so the third counts 1 and two single taps fire. With three quick taps
  // the count goes on to 3, but the double tap was complete at the second, so the third is left to
  // the single tap.
  const std::vector<MultiTapCase> cases = {
      {"one tap fires the single tap once the double tap gives up",
       {{0, here, here}},
       {1},
       {"single:ended"}},
      {"two quick taps make a double tap",
       {{0, here, here}, {0.2, here, here}},
       {1, 2},
       {"double:ended"}},
      {"two taps a little apart still count",
       {{0, here, here}, {0.3, near, near}},
       {1, 2},
       {"double:ended"}},
      {"two slow taps are two single taps",
       {{0, here, here}, {0.5, here, here}},
       {1, 1},
       {"single:ended", "single:ended"}},
      {"two distant taps are two single taps",
       {{0, here, here}, {0.1, far, far}},
       {1, 1},
       {"single:ended", "single:ended"}},
      {"a drag between taps starts the count over",
       {{0, here, here}, {0.1, here, {100, 150}}, {0.1, here, here}},
       {1, 2, 1},
       {"single:ended", "single:ended"}},
      {"a third quick tap counts on but starts a new gesture",
       {{0, here, here}, {0.1, here, here}, {0.1, here, here}},
       {1, 2, 3},
       {"double:ended", "single:ended"}},
  };
  for (const auto& test : cases) {
    GestureScene scene;
    scene.addSingleAndDoubleTap();
    for (const auto& step : test.steps) {
      RunLoop::main().runFor(step.pause);
      scene.window->sendTouch(1, TouchPhase::Began, step.down);
      // A tap that stays put sends no move at all, so it cannot be mistaken for a drag.
      if (step.up != step.down) scene.window->sendTouch(1, TouchPhase::Moved, step.up);
      scene.window->sendTouch(1, TouchPhase::Ended, step.up);
    }
    // Gives the double tap time to fail, without which a last single tap would still be waiting.
    RunLoop::main().runFor(1);
    EXPECT_EQ(scene.inner->tapCounts, test.tapCounts) << test.name;
    EXPECT_EQ(scene.log, test.fired) << test.name;
  }
}

TEST(GestureRecognizerTest, StateObserversSeeFailuresAndResetsTheActionsDoNot) {
  GestureScene scene;
  auto tap = scene.add<TapGestureRecognizer>(scene.inner, "tap");
  std::vector<std::string> seen;
  auto token =
      tap->observeState([&](GestureRecognizerState state) { seen.emplace_back(stateName(state)); });
  scene.drag();
  scene.tap();
  // The drag yields "failed" and the reset to "possible", the tap "ended" and another reset. Of
  // these four changes the action reports just "ended".
  EXPECT_EQ(seen, (std::vector<std::string>{"failed", "possible", "ended", "possible"}));
  EXPECT_EQ(scene.log, std::vector<std::string>{"tap:ended"});
}

TEST(GestureRecognizerTest, PanFollowsItsTouchLimits) {
  GestureScene scene;
  auto pan = scene.add<PanGestureRecognizer>(scene.inner, "pan");
  pan->setMaximumNumberOfTouches(1);
  scene.window->sendTouch(1, TouchPhase::Began, {100, 100});
  scene.window->sendTouch(2, TouchPhase::Began, {120, 100});
  // Checked while both fingers are still down, because lifting them ends the sequence and lets the
  // recognizer start over.
  EXPECT_EQ(pan->state(), GestureRecognizerState::Failed) << "two fingers, one allowed";
  scene.window->sendTouch(1, TouchPhase::Ended, {100, 100});
  scene.window->sendTouch(2, TouchPhase::Ended, {120, 100});

  // The maximum is raised first, so the minimum of 2 never exceeds it.
  pan->setMaximumNumberOfTouches(2);
  pan->setMinimumNumberOfTouches(2);
  scene.window->sendTouch(1, TouchPhase::Began, {100, 100});
  // Thirty points would begin a one-finger pan, so it is the missing second finger that keeps this
  // one waiting.
  scene.window->sendTouch(1, TouchPhase::Moved, {130, 100});
  EXPECT_EQ(pan->state(), GestureRecognizerState::Possible) << "one finger of two needed";
  scene.window->sendTouch(2, TouchPhase::Began, {120, 110});
  // Touches are indexed from zero in this call, so 1 is the second finger: 120 in the window less
  // inner's origin of 50 gives 70.
  EXPECT_FLOAT_EQ(pan->locationOfTouch(1, scene.inner.get()).x, 70);
  scene.window->sendTouch(2, TouchPhase::Moved, {150, 110});
  EXPECT_EQ(pan->state(), GestureRecognizerState::Began);
  scene.window->sendTouch(1, TouchPhase::Ended, {130, 100});
  scene.window->sendTouch(2, TouchPhase::Ended, {150, 110});
}

TEST(GestureRecognizerTest, RecognizingCancelsTheViewsTouchesUnlessToldNot) {
  for (const bool cancels : {true, false}) {
    GestureScene scene;
    scene.add<PanGestureRecognizer>(scene.outer, "pan")->setCancelsTouchesInView(cancels);
    scene.drag();
    // The 4 point move reaches the view before the pan begins. When the pan begins at 30 points, a
    // cancelling one replaces that move with "cancelled" and the view hears no more, even though
    // the recognizer belongs to its superview.
    const std::vector<std::string> expected =
        cancels ? std::vector<std::string>{"began", "moved", "cancelled"}
                : std::vector<std::string>{"began", "moved", "moved", "moved", "ended"};
    EXPECT_EQ(scene.inner->log, expected) << cancels;
  }
}

TEST(GestureRecognizerTest, PanReportsTranslationAndVelocityAfterTheSlop) {
  GestureScene scene;
  auto pan = scene.add<PanGestureRecognizer>(scene.inner, "pan");
  scene.inner->setTransform(AffineTransform::scale(2, 2));  // inner space is half size
  scene.window->sendTouch(1, TouchPhase::Began, {100, 100});
  RunLoop::main().runFor(0.1);
  scene.window->sendTouch(1, TouchPhase::Moved, {109, 100});  // under the slop
  EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
  RunLoop::main().runFor(0.1);
  scene.window->sendTouch(1, TouchPhase::Moved, {120, 100});
  EXPECT_EQ(pan->state(), GestureRecognizerState::Began);
  // Counted from where the finger landed, 120 - 100, so the distance covered before the pan began
  // is included. Inner is drawn at twice its size, which makes the same distance 10 in its space.
  EXPECT_FLOAT_EQ(pan->translationInView(nullptr).x, 20);
  EXPECT_FLOAT_EQ(pan->translationInView(scene.inner.get()).x, 10);
  EXPECT_NEAR(pan->velocityInView(nullptr).x, 110, 1e-3);  // 11 points in 0.1 s

  // Makes the current position, x = 120, the new zero. The move to (130,104) then reads as 10
  // across in the window and 4 / 2 = 2 down in inner.
  pan->setTranslation({0, 0}, scene.inner.get());
  scene.window->sendTouch(1, TouchPhase::Moved, {130, 104});
  EXPECT_FLOAT_EQ(pan->translationInView(nullptr).x, 10);
  EXPECT_FLOAT_EQ(pan->translationInView(scene.inner.get()).y, 2);
  scene.window->sendTouch(1, TouchPhase::Ended, {130, 104});
}

TEST(GestureRecognizerTest, DisablingMidGestureCancels) {
  GestureScene scene;
  auto pan = scene.add<PanGestureRecognizer>(scene.inner, "pan");
  scene.window->sendTouch(1, TouchPhase::Began, {100, 100});
  scene.window->sendTouch(1, TouchPhase::Moved, {130, 100});
  // The running pan reports its cancellation at once. The later move and lift add nothing to the
  // log, and the recognizer is back at possible.
  pan->setEnabled(false);
  scene.window->sendTouch(1, TouchPhase::Moved, {140, 100});
  scene.window->sendTouch(1, TouchPhase::Ended, {140, 100});
  EXPECT_EQ(scene.log, (std::vector<std::string>{"pan:began", "pan:cancelled"}));
  EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
}

TEST(GestureRecognizerTest, LongPressNeedsTheFullDurationAndAStillFinger) {
  GestureScene scene;
  auto press = scene.add<LongPressGestureRecognizer>(scene.inner, "press");
  scene.window->sendTouch(1, TouchPhase::Began, {100, 100});
  RunLoop::main().runFor(0.4);
  scene.window->sendTouch(1, TouchPhase::Ended, {100, 100});
  // Together with the 0.4 s before the lift this exceeds the press duration, so a timer left
  // running after the lift would show up in the log.
  RunLoop::main().runFor(0.5);
  EXPECT_TRUE(scene.log.empty());

  scene.window->sendTouch(1, TouchPhase::Began, {100, 100});
  // Fifteen points are more than a press tolerates, so holding on for 0.6 s afterwards does not
  // help.
  scene.window->sendTouch(1, TouchPhase::Moved, {115, 100});
  RunLoop::main().runFor(0.6);
  scene.window->sendTouch(1, TouchPhase::Ended, {115, 100});
  EXPECT_TRUE(scene.log.empty());

  // The same recognizer now succeeds, which also shows that it recovered from both failed
  // attempts.
  scene.hold();
  EXPECT_EQ(scene.log, (std::vector<std::string>{"press:began", "press:ended"}));
}

}  // namespace
}  // namespace platform
