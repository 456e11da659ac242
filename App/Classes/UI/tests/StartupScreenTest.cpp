/*
 * Launches the app off the hotspot and follows the start screen until a device turns up or the
 * search times out after four seconds. The fixture's `launch` drives the app delegate and digs the
 * screen out of the panel; tests then move the clock with `run` and feed devices to the shared
 * scanner. Timing tests read the logged events. The layout tests collect the rectangles of the
 * visible parts in both states and check that they stay apart and within the scrollable content.
 */
#include <gtest/gtest.h>

#include "App/Classes/UI/AddDeviceHelpViewController.h"
#include "App/Classes/UI/ConnectDeviceHelpViewController.h"
#include "App/Classes/UI/SpinnerView.h"
#include "App/Classes/UI/StartupView.h"
#include "App/Classes/UI/StartupViewController.h"
#include "SetupScreensTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/text/PangoTextEngine.h"

namespace setupscreenstest {
namespace {

// Takes the profile in its constructor so that the tablet and layout fixtures can start the same
// app on another screen.
class StartupTest : public ScreenTest {
 protected:
  explicit StartupTest(platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : ScreenTest(profile) {
    // Has to be settled before `launch`, as the app picks its first state while launching.
    setOnHotspot(false);
  }
  // Launches into the start state; the screen sits in the panel's navigation controller.
  std::shared_ptr<StartupViewController> launch() {
    app->applicationDidFinishLaunching({});
    run(0.5);
    // Null means that the start screen isn't there, for instance when launching went straight on
    // to the device list. Tests that need the screen assert on the result; the one about a known
    // device ignores it.
    if (!factory->panel || factory->panel->childViewControllers().empty()) return nullptr;
    navigation = std::dynamic_pointer_cast<VELUINavigationController>(
        factory->panel->childViewControllers().front());
    // The first controller in the stack is the start screen, even if a help screen were pushed
    // above it.
    return navigation ? std::dynamic_pointer_cast<StartupViewController>(
                            navigation->viewControllers().front())
                      : nullptr;
  }
  static std::shared_ptr<SetupPlixDevice> someDevice() {
    auto device = std::make_shared<SetupPlixDevice>(std::string("192.0.2.7"));
    device->setDeviceID("kb-1");
    return device;
  }

  std::shared_ptr<VELUINavigationController> navigation;
};

TEST_F(StartupTest, ADeviceTheScannerAlreadyKnowsLeadsToTheDeviceList) {
  // Scan and device both come before the launch, so the app finds the device on its first look and
  // need not wait for a notice.
  scanner->startScan();
  scanner->addSetupDevice(someDevice());
  launch();
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateDeviceList);
  EXPECT_EQ(factory->built.back(), "devices");
}

TEST_F(StartupTest, WithoutDevicesTheWelcomeAndTheHelpComeAfterFourSeconds) {
  const auto startup = launch();
  ASSERT_NE(startup, nullptr);
  EXPECT_TRUE(scanner->isScanning());
  // `startup` keeps the controller alive, and with it the view that this reference points to.
  const auto& view = *startup->startupView();
  EXPECT_EQ(view.state(), StartupView::kStateLoading);
  EXPECT_TRUE(view.spinnerView()->isAnimating());
  EXPECT_EQ(view.scanningLabel()->alpha(), 1);
  EXPECT_FALSE(view.addDeviceHelpButton()->isEnabled());
  EXPECT_EQ(startup->navigationItem.get()->leftBarButtonItem(), nullptr);
  // On a phone both help buttons span the column less the margins.
  EXPECT_GE(view.addDeviceHelpButton()->frame().width(), 280);
  EXPECT_EQ(view.addDeviceHelpButton()->frame().width(),
            view.connectDeviceHelpButton()->frame().width());

  // `launch` has already used 0.5 s, so this reaches 3.5 s, still within the four seconds. The
  // next second reaches 4.5 s and passes the limit.
  run(3);
  EXPECT_EQ(view.state(), StartupView::kStateLoading);
  run(1);
  EXPECT_EQ(view.state(), StartupView::kStateNoDeviceFound);
  EXPECT_FALSE(startup->hasScanTimeoutTimer());
  EXPECT_FALSE(view.spinnerView()->isAnimating());
  EXPECT_EQ(view.welcomeTextView()->alpha(), 1);
  EXPECT_TRUE(view.addDeviceHelpButton()->isEnabled());
  // The sidebar button is missing while the search runs and comes with the help. Its action has to
  // arrive at the panel.
  const auto sidebar = startup->navigationItem.get()->leftBarButtonItem();
  ASSERT_NE(sidebar, nullptr);
  sidebar->sendAction();
  EXPECT_EQ(factory->panel->navButtonTaps, 1);

  tap(StartupView::kAddDeviceHelpIdentifier);
  EXPECT_NE(std::dynamic_pointer_cast<AddDeviceHelpViewController>(navigation->topController()),
            nullptr);
  // Leaving drops the listener and the timer; the scan goes on.
  EXPECT_TRUE(scanner->isScanning());
  // Coming back makes the start screen visible again, which restarts its search from the loading
  // state.
  navigation->popViewController(false);
  run(1);
  // Back on show, it searches again for another 4 s.
  EXPECT_EQ(view.state(), StartupView::kStateLoading);
  // One second has passed since the return, so four more bring it to 5 s and the help buttons work
  // again.
  run(4);
  tap(StartupView::kConnectDeviceHelpIdentifier);
  EXPECT_NE(std::dynamic_pointer_cast<ConnectDeviceHelpViewController>(navigation->topController()),
            nullptr);
}

TEST_F(StartupTest, TheFirstDeviceLeadsToTheListAndTimesTheScan) {
  const auto startup = launch();
  ASSERT_NE(startup, nullptr);
  // Taken after `launch`, so it already includes the 0.5 s which that ran.
  const double launched = platform::Clock::current().now();
  // The scan ran before the screen listened: no start notice, so the event starts at 0.
  EXPECT_EQ(startup->scanStartTime(), 0);
  // Short of the four seconds, so the device arrives while the screen still searches.
  run(2);
  scanner->addSetupDevice(someDevice());
  // Handles the work that is already waiting without moving the clock, so the times below stay
  // exact.
  run(0);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateDeviceList);
  const auto events = loggedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(static_cast<int>(events[0].type()), StartupViewController::kFirstDeviceEvent);
  EXPECT_EQ(events[0].timems(), 0);
  // With a start of 0 the duration is the whole clock reading at the find, in milliseconds: if
  // `launched` were 100.5, it would be 102500.
  EXPECT_EQ(events[0].durationms(), static_cast<std::int64_t>((launched + 2) * 1000));
  EXPECT_EQ(events[0].value(), 2);
  EXPECT_FALSE(events[0].has_count());
}

TEST_F(StartupTest, AScanStartedWhileShownTimesFromItsStart) {
  const auto startup = launch();
  ASSERT_NE(startup, nullptr);
  // Restarting the scan while the screen listens gives it the start notice that it missed at
  // launch.
  scanner->stopScan();
  scanner->startScan();
  // The notice has to be handled before the clock moves, or the recorded start would be later than
  // `started`.
  run(0);
  const double started = platform::Clock::current().now();
  EXPECT_EQ(startup->scanStartTime(), started);
  run(1.5);
  scanner->addSetupDevice(someDevice());
  run(0);
  const auto events = loggedEvents();
  ASSERT_EQ(events.size(), 1u);
  // Start and duration are both in milliseconds: the start is the noted clock reading, and the 1.5
  // s until the device appears give 1500.
  EXPECT_EQ(events[0].timems(), static_cast<std::int64_t>(started * 1000));
  EXPECT_EQ(events[0].durationms(), 1500);
}

// The profile has to go through the constructor, because the base fixture sets up the environment
// with it before a test body runs.
class StartupTabletTest : public StartupTest {
 protected:
  StartupTabletTest() : StartupTest(platform::PlatformProfile::pad()) {}
};

TEST_F(StartupTabletTest, TheSearchSitsLowerOnATablet) {
  // The view is laid out by itself at full tablet size; no launch is needed to check fixed
  // positions.
  const auto view = platform::View::make<StartupView>(platform::Rect(0, 0, 768, 1024));
  view->setNeedsLayout();
  view->layoutIfNeeded();
  // The label begins 20 below the spinner's bottom edge: 610 + 20 = 630.
  EXPECT_EQ(view->scanningLabel()->frame().minY(), 630);
  EXPECT_EQ(view->spinnerView()->frame().maxY(), 610);
  // The help buttons are as wide as the wider title needs, no wider.
  const float width = view->addDeviceHelpButton()->frame().width();
  EXPECT_EQ(view->connectDeviceHelpButton()->frame().width(), width);
  // `sizeToFit` changes the buttons' frames, so the shared width had to be read first. Afterwards
  // each button has the width of its own title, and the larger of the two must equal the shared
  // one.
  view->addDeviceHelpButton()->sizeToFit();
  view->connectDeviceHelpButton()->sizeToFit();
  EXPECT_EQ(width, std::max(view->addDeviceHelpButton()->frame().width(),
                            view->connectDeviceHelpButton()->frame().width()));
}

// What the user sees of the start screen, in the view's content coordinates.
struct ShownPart {
  const char* name;
  platform::Rect rect;
};

// Lists only what the current state shows. Parts faded out in that state may share space with
// visible ones and would give false overlaps.
std::vector<ShownPart> shownParts(const StartupView& view) {
  // The device and its shadow are meant to touch, so they count as one part.
  const auto picture =
      view.deviceImageView()->frame().unionWith(view.deviceShadowImageView()->frame());
  if (view.state() == StartupView::kStateLoading)
    return {{"picture", picture},
            {"spinner", view.spinnerView()->frame()},
            {"scanning label", view.scanningLabel()->frame()}};
  // The heading's letters down to their baseline: on a phone its descent lies in the message's
  // empty top inset, as drawn.
  const auto& title = *view.welcomeTitle();
  auto heading = title.frame();
  heading.size.height = title.font().ascender();
  // The inset around the message is left out, so that only the area of its text has to stay clear
  // of the other parts.
  const auto& text = *view.welcomeTextView();
  return {{"picture", picture},
          {"heading", heading},
          {"message", text.frame().insetBy(text.textContainerInset())},
          {"new device button", view.addDeviceHelpButton()->frame()},
          {"set-up device button", view.connectDeviceHelpButton()->frame()}};
}

// Needs a view that has been laid out in its current state. `where` goes into each failure
// message, as the same checks run for both states.
void expectNoOverlapWithinContent(const StartupView& view, const std::string& where) {
  const auto content = view.contentSize();
  // Content lower than the view would leave an area that belongs to no content.
  EXPECT_GE(content.height, view.bounds().height()) << where;
  const platform::Rect shown({}, content);
  const auto parts = shownParts(view);
  // Compares each pair once: three pairs for the three parts of the loading state, ten for the
  // five parts of the other.
  for (auto first = parts.begin(); first != parts.end(); ++first) {
    // A part inside the content can be scrolled into view even when the screen is too low to show
    // it at once.
    EXPECT_TRUE(shown.contains(first->rect)) << where << ": " << first->name << " lies outside";
    for (auto second = first + 1; second != parts.end(); ++second)
      EXPECT_TRUE(first->rect.intersection(second->rect).isEmpty())
          << where << ": " << first->name << " overlaps " << second->name;
  }
}

struct StartupLayoutCase {
  const char* name;
  platform::UserInterfaceIdiom idiom;
  // Given as held upright, also in the landscape cases: the test turns the device after launching.
  platform::Size screen;
  platform::InterfaceOrientation orientation;
};
// The test framework finds this function by the argument's type and prints the name instead of the
// raw bytes.
void PrintTo(const StartupLayoutCase& layoutCase, std::ostream* out) {
  *out << layoutCase.name;
}

class StartupLayoutTest : public StartupTest,
                          public ::testing::WithParamInterface<StartupLayoutCase> {
 protected:
  StartupLayoutTest() : StartupTest(profile()) {}
  // Static because it supplies the base constructor's argument, before this object exists. The
  // test parameter is already available at that point.
  static platform::PlatformProfile profile() {
    auto profile = GetParam().idiom == platform::UserInterfaceIdiom::Pad
                       ? platform::PlatformProfile::pad()
                       : platform::PlatformProfile::phone();
    profile.screenSize = GetParam().screen;
    return profile;
  }
  platform::ScopedTextEngine pango{platform::PangoTextEngine::create()};
};

TEST_P(StartupLayoutTest, NoPartCoversAnotherAndEachCanBeShown) {
  const auto startup = launch();
  ASSERT_NE(startup, nullptr);
  // Turned after the launch, so the screen has to lay itself out anew, as it would for a user.
  driver.rotate(GetParam().orientation);
  // About 1.5 s after the launch the search still runs; the four seconds further down carry it
  // past the limit.
  run(1);
  const auto& view = *startup->startupView();
  ASSERT_EQ(view.state(), StartupView::kStateLoading);
  expectNoOverlapWithinContent(view, "searching");
  run(4);
  ASSERT_EQ(view.state(), StartupView::kStateNoDeviceFound);
  expectNoOverlapWithinContent(view, "nothing found");
}

using platform::InterfaceOrientation;
constexpr auto kPhone = platform::UserInterfaceIdiom::Phone;
constexpr auto kPad = platform::UserInterfaceIdiom::Pad;
// The case's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EachDevice, StartupLayoutTest,
    ::testing::Values(
        StartupLayoutCase{"Phone320x480", kPhone, {320, 480}, InterfaceOrientation::Portrait},
        StartupLayoutCase{
            "Phone320x480Left", kPhone, {320, 480}, InterfaceOrientation::LandscapeLeft},
        StartupLayoutCase{
            "Phone320x480Right", kPhone, {320, 480}, InterfaceOrientation::LandscapeRight},
        StartupLayoutCase{"Phone320x568", kPhone, {320, 568}, InterfaceOrientation::Portrait},
        StartupLayoutCase{
            "Phone320x568Left", kPhone, {320, 568}, InterfaceOrientation::LandscapeLeft},
        StartupLayoutCase{
            "Phone320x568Right", kPhone, {320, 568}, InterfaceOrientation::LandscapeRight},
        StartupLayoutCase{"Phone375x667", kPhone, {375, 667}, InterfaceOrientation::Portrait},
        StartupLayoutCase{
            "Phone375x667Left", kPhone, {375, 667}, InterfaceOrientation::LandscapeLeft},
        StartupLayoutCase{
            "Phone375x667Right", kPhone, {375, 667}, InterfaceOrientation::LandscapeRight},
        StartupLayoutCase{"Pad", kPad, {768, 1024}, InterfaceOrientation::Portrait},
        StartupLayoutCase{"PadLeft", kPad, {768, 1024}, InterfaceOrientation::LandscapeLeft}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ContentTallerThanAPhoneOnItsSideScrolls) {
  // Set up before the view is made, so that heights come from real fonts.
  platform::ScopedTextEngine pango{platform::PangoTextEngine::create()};
  const auto view = platform::View::make<StartupView>(platform::Rect(0, 0, 480, 160));
  // Without animation the end state holds at once and the layout below measures its final parts.
  view->transitionToState(StartupView::kStateNoDeviceFound, false);
  view->layoutIfNeeded();
  EXPECT_GT(view->contentSize().height, 160);
  expectNoOverlapWithinContent(*view, "nothing found");
  view->setContentOffset({0, view->maximumContentOffset().y});
  // The furthest scroll puts the content's end at the view's bottom edge: content 400 high would
  // scroll by 400 - 160 = 240.
  EXPECT_EQ(view->contentOffset().y, view->contentSize().height - 160);
}

}  // namespace
}  // namespace setupscreenstest
