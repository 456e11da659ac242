/*
 * Drives a panel container inside a test window and checks how its side panel opens, closes and
 * settles after calls, taps and drags. The recording controllers and the recording delegate log
 * callbacks as text, and the tests compare those logs for content and order. Animated changes take
 * time, so a test calls ui.run() for longer than the animation before it checks an end state. With
 * appearance 0 the main wrapper slides aside to uncover the side view; with appearance 1 the side
 * view slides in over the main one.
 */
#include "ui-toolkit/panels/VELPanelViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loom/tests/LoomTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/uidriver/UiDriver.h"
#include "ui-toolkit/panels/VELPanelViewControllerChild.h"

namespace {

using platform::Point;

// Records appearance callbacks and panel notices.
class RecordingController : public platform::ViewController, public VELPanelViewControllerChild {
 public:
  explicit RecordingController(std::string name) : name_(std::move(name)) {}
  void viewWillAppear(bool) override { events.push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { events.push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { events.push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { events.push_back(name_ + " didDisappear"); }
  bool willShowPanelViewController(VELPanelViewController&,
                                   const std::shared_ptr<platform::ViewController>&) override {
    events.push_back(name_ + " willShowPanel");
    return true;
  }
  bool didHidePanelViewController(VELPanelViewController&,
                                  const std::shared_ptr<platform::ViewController>&) override {
    events.push_back(name_ + " didHidePanel");
    return true;
  }
  // Appearance callbacks and panel notices share one list, so a test can check their order against
  // each other.
  std::vector<std::string> events;

 private:
  std::string name_;
};

// Logs openings and closings as text and counts drag callbacks, answering true to each.
class RecordingPanelDelegate : public VELPanelViewControllerDelegate {
 public:
  bool willOpenChildViewController(VELPanelViewController&,
                                   const std::shared_ptr<platform::ViewController>&, bool animated,
                                   double duration) override {
    // std::to_string writes a double with six decimals, so an animated opening of 0.2 seconds
    // reads "open animated 0.200000"; without animation the middle word is left out.
    events.push_back(std::string("open ") + (animated ? "animated " : "") +
                     std::to_string(duration));
    return true;
  }
  bool willCloseChildViewController(VELPanelViewController&,
                                    const std::shared_ptr<platform::ViewController>&, bool animated,
                                    double duration) override {
    events.push_back(std::string("close ") + (animated ? "animated " : "") +
                     std::to_string(duration));
    return true;
  }
  bool didTrackPanGesture(VELPanelViewController&, VELPanelPanGestureRecognizer&, float) override {
    // The float is dropped: tests can tell whether a drag was tracked, not how far it went.
    ++tracks;
    return true;
  }
  std::vector<std::string> events;
  int tracks = 0;
};

// GoogleTest builds a new fixture for each test, so the logs start empty. The panel is null until
// show() has run, and the two helpers below dereference it.
class VELPanelViewControllerTest : public ::testing::Test {
 protected:
  // Controllers and delegate are set before the panel becomes the root, so they are in place when
  // it appears. The layout pass then makes frames readable without running any time.
  void show(std::uint32_t appearance) {
    panel = std::make_shared<VELPanelViewController>(appearance);
    panel->setMainViewController(main);
    panel->setPanelViewController(side);
    panel->setDelegate(delegate);
    ui.window->setRootViewController(panel);
    ui.window->layoutIfNeeded();
  }
  // The view whose transform carries the slide depends on the appearance: the main wrapper for 0,
  // otherwise the side view.
  platform::View& panningView() const {
    return panel->panelViewAppearance() == 0 ? *panel->mainWrapperView() : *side->view();
  }
  // With appearance 0, 0 means closed and 264 fully open.
  float openAmount() const { return panningView().transform().tx; }

  // Declared first, so it is built before the driver, controllers and panel and destroyed after
  // them.
  loomtest::UiFixture ui;
  platform::UiDriver driver;
  std::shared_ptr<RecordingController> main = std::make_shared<RecordingController>("main");
  std::shared_ptr<RecordingController> side = std::make_shared<RecordingController>("side");
  std::shared_ptr<RecordingPanelDelegate> delegate = std::make_shared<RecordingPanelDelegate>();
  std::shared_ptr<VELPanelViewController> panel;
};

TEST_F(VELPanelViewControllerTest, SlidesTheMainViewAsideByButtonWithOverlayShadowAndStrip) {
  show(0);
  EXPECT_TRUE(panel->isPanelHidden());
  EXPECT_FALSE(side->parentViewController()) << "the panel loads only when needed";
  EXPECT_FALSE(panel->mainOverlayView());
  EXPECT_EQ(main->parentViewController(), panel);
  EXPECT_EQ(vel_panelViewController(*main), panel);
  EXPECT_EQ(panel->preferredStatusBarStyle(), platform::StatusBarStyle::LightContent);
  ASSERT_TRUE(panel->statusBarBackgroundView());
  EXPECT_EQ(panel->statusBarBackgroundView()->frame(), platform::Rect(0, 0, 320, 20));
  EXPECT_EQ(panel->containerView()->frame(), platform::Rect(0, 0, 320, 568))
      << "the main controller extends under the status bar";

  side->setEdgesForExtendedLayout(platform::ExtendedLayoutEdgeNone);
  panel->setPanelHidden(false, true);
  ASSERT_EQ(side->parentViewController(), panel);
  // The panel's 264 points leave 56 of the window's 320 for the main view. The side controller
  // extends under no edge, so its view starts below the 20-point status bar and is 568 - 20 = 548
  // high.
  EXPECT_EQ(side->view()->frame(), platform::Rect(0, 20, 264, 548))
      << "beneath the wrapper, under the status bar";
  EXPECT_EQ(side->view()->superview(), panel->containerView());
  ASSERT_TRUE(panel->mainOverlayView());
  EXPECT_EQ(panel->mainOverlayView()->superview(), panel->mainWrapperView());
  EXPECT_FALSE(panel->mainOverlayView()->isAccessibilityElement()) << "until the end";
  ui.run(0.3);
  EXPECT_EQ(openAmount(), 264);
  EXPECT_FALSE(panel->isPanelHidden());
  EXPECT_EQ(panel->mainOverlayView()->alpha(), 1);
  EXPECT_FLOAT_EQ(panel->mainWrapperView()->layer().shadowOpacity(), 0.8f);
  EXPECT_EQ(panel->mainWrapperView()->layer().shadowRadius(), 5);
  EXPECT_TRUE(panel->mainOverlayView()->isAccessibilityElement());
  EXPECT_TRUE(main->view()->accessibilityElementsHidden());
  // Comparing the whole list also proves that one opening gives one notice.
  EXPECT_EQ(delegate->events, std::vector<std::string>{"open animated 0.200000"});

  // x = 300 lies beyond the panel's 264 points, so the tap lands on the overlay over the visible
  // strip of the main view, which closes the panel.
  driver.tap(Point{300, 300});
  ui.run(0.3);
  EXPECT_EQ(openAmount(), 0);
  EXPECT_TRUE(panel->isPanelHidden());
  EXPECT_FALSE(side->parentViewController()) << "unloaded once closed";
  EXPECT_FALSE(side->view()->superview());
  EXPECT_FALSE(panel->mainOverlayView());
  EXPECT_EQ(panel->mainWrapperView()->layer().shadowOpacity(), 0);
  EXPECT_FALSE(main->view()->accessibilityElementsHidden());
  EXPECT_EQ(delegate->events.back(), "close animated 0.200000");
}

TEST_F(VELPanelViewControllerTest, StatusBarStripFollowsTheStatusBarFrame) {
  show(0);
  // The same panel lives through both changes, so the strip has to shrink to 0 and grow back to
  // 20, not keep the height it was first given.
  platform::Application::shared()->setStatusBarHidden(true);
  ui.window->layoutIfNeeded();
  EXPECT_EQ(panel->statusBarBackgroundView()->frame().size.height, 0);
  platform::Application::shared()->setStatusBarHidden(false);
  ui.window->layoutIfNeeded();
  EXPECT_EQ(panel->statusBarBackgroundView()->frame().size.height, 20);
}

TEST_F(VELPanelViewControllerTest, AppearanceCallbacksAndPanelNoticesReachMainAndSide) {
  show(0);
  EXPECT_EQ(main->events, (std::vector<std::string>{"main willAppear", "main didAppear"}));
  // Emptied so that the next comparison sees just what the opening adds.
  main->events.clear();

  // Without animation the callbacks arrive within the call, so no ui.run() is needed.
  panel->setPanelHidden(false, false);
  // The side controller appears before it is told of the showing, and on closing it hears
  // didHidePanel before it disappears, so both notices reach it while it is loaded.
  EXPECT_EQ(side->events,
            (std::vector<std::string>{"side willAppear", "side didAppear", "side willShowPanel"}));
  // Opening brings the main controller a notice but no appearance callbacks.
  EXPECT_EQ(main->events, std::vector<std::string>{"main willShowPanel"});
  side->events.clear();
  main->events.clear();

  panel->setPanelHidden(true, false);
  EXPECT_EQ(main->events, std::vector<std::string>{"main didHidePanel"});
  EXPECT_EQ(side->events, (std::vector<std::string>{"side didHidePanel", "side willDisappear",
                                                    "side didDisappear"}));
}

TEST_F(VELPanelViewControllerTest, ReopeningBeforeTheCloseFinishesKeepsThePanelLoaded) {
  show(0);
  panel->setPanelHidden(false, false);
  panel->setPanelHidden(true, true);
  // 0.05 seconds is partway through the 0.2-second close, so the reopening interrupts it. If the
  // end of the old close still unloaded the side controller, the checks below would fail.
  ui.run(0.05);
  panel->setPanelHidden(false, true);
  ui.run(0.5);
  EXPECT_FALSE(panel->isPanelHidden());
  EXPECT_EQ(side->parentViewController(), panel);
  EXPECT_TRUE(panel->mainOverlayView());
}

// An edge drag on the main view: where the finger ends, how fast, and where the panel settles.
struct PanCase {
  // Becomes the end of the test's name, so it may hold just letters, digits and underscores.
  const char* name;
  float toX;
  // Seconds for the whole drag, which starts at x = 5, so the speed is (toX - 5) / duration.
  double duration;
  // The expected openAmount(); 0 also means that the panel must report itself hidden.
  float openAfter;
};

class VELPanelPanTest : public VELPanelViewControllerTest,
                        public ::testing::WithParamInterface<PanCase> {};

TEST_P(VELPanelPanTest, SettlesByDistanceAndSpeed) {
  show(0);
  panel->attachPanelSlideGestureRecognizerToView(main->view(), true);
  const auto& param = GetParam();
  driver.pan(Point{5, 300}, Point{param.toX, 300}, param.duration);
  ui.run(0.5);
  EXPECT_EQ(openAmount(), param.openAfter);
  EXPECT_EQ(panel->isPanelHidden(), param.openAfter == 0);
  // Proves that the drag was recognised; otherwise a case that expects 0 would pass with a drag
  // that never began.
  EXPECT_GT(delegate->tracks, 0);
}

// Speed can outweigh distance: 195 points in 3 seconds (65 a second) opens, 145 in 3 seconds
// (about 48 a second) falls back, yet 115 in 0.1 seconds (1150 a second) opens. The last case
// moves 395 points and still stops at 264.
INSTANTIATE_TEST_SUITE_P(Releases, VELPanelPanTest,
                         ::testing::Values(PanCase{"SlowPastThreshold", 200, 3.0, 264},
                                           PanCase{"SlowShort", 150, 3.0, 0},
                                           PanCase{"FastShort", 120, 0.1, 264},
                                           PanCase{"PastTheEnd", 400, 3.0, 264}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VELPanelViewControllerTest, DragsTrackTheFingerAndCloseOnAFastLeftFlick) {
  show(0);
  panel->setPanelHidden(false, false);
  const auto overlay = panel->mainOverlayView();
  // The flick covers 50 of the 264 points, so by distance the panel is still mostly open and the
  // speed has to decide. No recognizer was attached by the test: the open panel answers the drag
  // itself.
  driver.flick(Point{300, 300}, Point{250, 300});
  ui.run(0.5);
  EXPECT_EQ(openAmount(), 0) << "a fast leftward flick closes a mostly open panel";
  EXPECT_TRUE(panel->isPanelHidden());
  EXPECT_FALSE(panel->mainOverlayView());
}

TEST_F(VELPanelViewControllerTest, EdgeOnlyAndVerticalDragsDoNotBegin) {
  show(0);
  panel->attachPanelSlideGestureRecognizerToView(main->view(), true);
  // This drag moves 190 points to the right, so its start at x = 60 is what rules it out.
  driver.pan(Point{60, 300}, Point{250, 300}, 1.0);
  ui.run(0.5);
  EXPECT_TRUE(panel->isPanelHidden()) << "started too far from the edge";
  // This one starts at the edge but moves 10 points across and 300 down.
  driver.pan(Point{5, 100}, Point{15, 400}, 1.0);
  ui.run(0.5);
  EXPECT_TRUE(panel->isPanelHidden()) << "mostly vertical";
  // Neither drag reached the delegate, so they were refused at the start and not begun and then
  // undone.
  EXPECT_EQ(delegate->tracks, 0);
}

TEST_F(VELPanelViewControllerTest, OverlayAppearanceSlidesThePanelInAndSnapshotsTheStatusBar) {
  show(1);
  EXPECT_FALSE(panel->statusBarBackgroundView());
  EXPECT_EQ(panel->preferredStatusBarStyle(), platform::StatusBarStyle::Default);
  panel->setPanelHidden(false, true);
  EXPECT_EQ(side->view()->superview(), panel->containerView());
  // Checked before any time runs: the snapshot stands in for the real status bar from the moment
  // the opening starts.
  EXPECT_TRUE(panel->isStatusBarSnapshotVisible());
  EXPECT_TRUE(panel->prefersStatusBarHidden());
  EXPECT_TRUE(platform::Application::shared()->isStatusBarHidden());
  EXPECT_EQ(panel->statusBarSnapshot()->superview(), main->view());
  ui.run(0.3);
  EXPECT_EQ(side->view()->frame(), platform::Rect(0, 0, 264, 568));
  EXPECT_FLOAT_EQ(side->view()->layer().shadowOpacity(), 0.25f);
  EXPECT_TRUE(side->view()->accessibilityViewIsModal());
  EXPECT_FALSE(panel->isPanelHidden());

  panel->setPanelHidden(true, true);
  ui.run(0.3);
  EXPECT_TRUE(panel->isPanelHidden());
  EXPECT_FALSE(panel->isStatusBarSnapshotVisible());
  EXPECT_FALSE(panel->prefersStatusBarHidden());
  EXPECT_FALSE(platform::Application::shared()->isStatusBarHidden());
  EXPECT_FALSE(side->view()->superview());
}

}  // namespace

namespace {

// Changes one feature in a copy of the phone profile and keeps the rest.
platform::PlatformProfile phoneWithoutControllerStatusBar() {
  auto profile = platform::PlatformProfile::phone();
  profile.features.controllerBasedStatusBar = false;
  return profile;
}

// Where controllers don't choose the status bar's look, the container sets it itself and makes
// no strip; the main view then sits under the status bar.
TEST(VELPanelViewControllerStatusBarTest, SetsTheStyleItselfWhenControllersDoNotChooseIt) {
  // Builds its own UiFixture because the profile has to be given at construction.
  loomtest::UiFixture ui{phoneWithoutControllerStatusBar()};
  auto panel = std::make_shared<VELPanelViewController>(0);
  auto main = std::make_shared<platform::ViewController>();
  main->setEdgesForExtendedLayout(platform::ExtendedLayoutEdgeNone);
  panel->setMainViewController(main);
  ui.window->setRootViewController(panel);
  ui.window->layoutIfNeeded();
  EXPECT_EQ(platform::Application::shared()->statusBarStyle(),
            platform::StatusBarStyle::LightContent);
  EXPECT_FALSE(panel->statusBarBackgroundView());
  // The main controller extends under no edge, so the container starts at 20 and is 568 - 20 = 548
  // high; in the first test it extends under the bar and fills all 568.
  EXPECT_EQ(panel->containerView()->frame(), platform::Rect(0, 20, 320, 548));
}

}  // namespace
