/*
 * Takes the app from launch through the set-up's first screens over a fake device and checks which
 * screen, alert and session state the user ends up with. A test first settles how the device and
 * the link behave, since launching already starts the talk with the device, then taps, types or
 * hands the intro a failure itself. Time moves only when a test asks for it: run lets a given span
 * pass, drive goes on until a condition holds. The last test leaves the flow aside and compares
 * rendered frames while the screen turns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceSelectCountryViewController.h"
#include "App/Classes/UI/SetupDeviceVerifyCodeView.h"
#include "App/Classes/UI/SetupDeviceVerifyCodeViewController.h"
#include "App/Classes/UI/VersionErrorViewController.h"
#include "SetupLib/Source/PlixSetupError.h"
#include "SetupScreensTestSupport.h"
#include "platform/ui/Application.h"

namespace setupscreenstest {
namespace {

using IntroTest = FakeDeviceScreenTest;

TEST_F(IntroTest, NextAppearsOnlyOnceTheDeviceInfoIsVerified) {
  app->applicationDidFinishLaunching({});
  const auto intro = top<SetupDeviceIntroViewController>();
  ASSERT_NE(intro, nullptr);
  // No time passes here, so the device's answer is still to come and the screen is seen in its
  // waiting state. A longer run could let the info arrive and the next check would fail.
  run(0);
  EXPECT_FALSE(intro->hasLoadedDeviceInfo());
  EXPECT_EQ(driver.findByIdentifier(SetupDeviceIntroViewController::kNextButtonIdentifier),
            nullptr);
  ASSERT_TRUE(drive([&] { return intro->hasLoadedDeviceInfo(); }));
  run(1);
  EXPECT_NE(driver.findByIdentifier(SetupDeviceIntroViewController::kNextButtonIdentifier),
            nullptr);
  // The button alone would not show that the device was verified; the session must also have kept
  // its public key by now.
  EXPECT_TRUE(factory->session->pinnedPublicKey().has_value());
}

TEST_F(IntroTest, AnUnknownSetupProtocolShowsOnlyTheVersionError) {
  setupProtocolVersion = 99;
  app->applicationDidFinishLaunching({});
  // With nothing presented topPresented gives the window's root controller, so a difference from
  // it means that some page has come up.
  ASSERT_TRUE(drive([&] { return topPresented() != ui.window->rootViewController(); }));
  run(1);
  const auto versionError = std::dynamic_pointer_cast<VersionErrorViewController>(topPresented());
  ASSERT_NE(versionError, nullptr);
  EXPECT_EQ(shownAlert(), nullptr);

  // The store page opens as often as asked and the page stays.
  tap("VersionErrorUpdateButton");
  // The second tap finds its button only if the first one left the page in place, and the launcher
  // must then have heard the same address twice.
  tap("VersionErrorUpdateButton");
  EXPECT_EQ(launcher->openedUrls(),
            (std::vector<std::string>(2, VersionErrorViewController::kStorePageURL)));
  EXPECT_EQ(topPresented(), versionError);
}

TEST_F(IntroTest, ADeviceInfoFailureOnTheHotspotOffersToTryAgain) {
  infoFails = true;
  app->applicationDidFinishLaunching({});
  const auto intro = top<SetupDeviceIntroViewController>();
  ASSERT_NE(intro, nullptr);
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  run(1);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("SETUP_DEVICE_CONNECTION_ERROR"));
  // An alert does not count as a presented controller, so the root here means that no full page
  // came up along with the alert.
  EXPECT_EQ(topPresented(), ui.window->rootViewController());
  EXPECT_FALSE(intro->hasLoadedDeviceInfo());

  // The device has to answer again before the tap, because trying again asks it anew.
  infoFails = false;
  tapText(AppLocalizedString("TRY_AGAIN_BUTTON"));
  EXPECT_EQ(shownAlert(), nullptr);
  ASSERT_TRUE(drive([&] { return intro->hasLoadedDeviceInfo(); }));
}

TEST_F(IntroTest, ACode13OfAnotherDomainIsAConnectionError) {
  app->applicationDidFinishLaunching({});
  const auto intro = top<SetupDeviceIntroViewController>();
  ASSERT_NE(intro, nullptr);
  // The failure is handed to the intro directly, with an error the fake device would not send. The
  // number 13 alone must not decide what is shown: under a foreign domain it ends in the general
  // connection alert, not in a page of its own.
  intro->setupSessionDidFailToGetDeviceInfo(*factory->session, factory->session->device(),
                                            platform::Error("OtherDomain", 13));
  run(1);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("SETUP_DEVICE_CONNECTION_ERROR"));
  EXPECT_EQ(topPresented(), ui.window->rootViewController());
}

TEST_F(IntroTest, ADeviceInfoFailureOffTheHotspotEndsTheSession) {
  app->applicationDidFinishLaunching({});
  const auto intro = top<SetupDeviceIntroViewController>();
  ASSERT_NE(intro, nullptr);
  // This pointer keeps the session alive for the last check, after the app has let go of its own.
  const auto session = factory->session;
  // The link goes before the failure is handed over, so the intro already finds itself off the
  // hotspot when it handles it.
  setOnHotspot(false);
  intro->setupSessionDidFailToGetDeviceInfo(
      *session, session->device(),
      PlixSetupError::errorWithCode(PlixSetupError::kCouldNotEstablishHotspotReachability));
  run(1);
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<LostHotspotConnectionViewController>(topPresented()),
            nullptr);
  EXPECT_EQ(app->setupSession(), nullptr);
  EXPECT_FALSE(session->isStarted());
}

// Hears how each alert went.
struct AlertEnds : VELAlertViewDelegate {
  using VELAlertViewDelegate::alertViewDidDisappear;
  // One entry is kept per alert that went, in order, so the length also tells how often it was
  // called. The using line above keeps the base's other overloads visible, which this override
  // would otherwise hide.
  void alertViewDidDisappear(VELAlertView&, bool cancelAction) override {
    cancels.push_back(cancelAction);
  }
  std::vector<bool> cancels;
};

// The computer joins a device's hotspot while an alert of the start screen asks for a
// confirmation: the app moves into the set-up, and the alert goes with the screen it belongs
// to, as cancelled, its action never run. The set-up's own alerts then stay.
TEST_F(IntroTest, AnAlertGoesWithTheScreenThatAChangeOfTheLinkReplaces) {
  // Off the hotspot the launch ends on the start screen instead of the set-up, which gives the
  // alert a screen that can be replaced.
  setOnHotspot(false);
  app->applicationDidFinishLaunching({});
  ASSERT_EQ(app->appState(), AppDelegate::kAppStateStartup);
  int confirmed = 0;
  const auto ends = std::make_shared<AlertEnds>();
  const auto alert = VELAlertView::confirmationDialog([&] { ++confirmed; }, "Reboot");
  alert->setDelegate(ends);
  alert->show();
  run(1);
  ASSERT_EQ(shownAlert(), alert);

  // Set before the link changes, so that the set-up's own request for the info fails and raises
  // the second alert, the one that has to stay.
  infoFails = true;
  setOnHotspot(true);
  app->wifiNetworksDidChange();
  run(1);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateNewDeviceSetup);
  EXPECT_NE(top<SetupDeviceIntroViewController>(), nullptr);
  // The failing request has not raised its alert yet at this point, so null means that the start
  // screen's alert is gone.
  EXPECT_EQ(shownAlert(), nullptr);
  // Exactly one end, and a cancelled one: a second call to the delegate would give two entries and
  // fail.
  EXPECT_EQ(ends->cancels, std::vector<bool>{true});
  EXPECT_EQ(confirmed, 0);

  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  run(1);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("SETUP_DEVICE_CONNECTION_ERROR"));
}

// Off the hotspot, "Connection lost" has a way out: Escape drops the set-up and shows the start
// screen, as coming back to the app does.
TEST_F(IntroTest, EscapeOnTheLostHotspotScreenLeavesTheSetUp) {
  launchToVerifiedIntro();
  setOnHotspot(false);
  // Changing the fake link is not enough by itself here; the app is told of it by this call and
  // then looks again.
  app->wifiNetworksDidChange();
  ASSERT_TRUE(drive([&] {
    return std::dynamic_pointer_cast<LostHotspotConnectionViewController>(topPresented()) !=
           nullptr;
  }));
  run(1);
  // Emptied once the page is up, so that a "startup" found below was built because of Escape and
  // not during the launch.
  factory->built.clear();
  EXPECT_TRUE(driver.pressKey(platform::Key::Escape));
  run(1);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateStartup);
  EXPECT_EQ(app->setupSession(), nullptr);
  EXPECT_NE(std::find(factory->built.begin(), factory->built.end(), "startup"),
            factory->built.end());
  EXPECT_TRUE(scanner->isScanning());
}

TEST_F(IntroTest, TheCodeScreenKeepsTheUserOnAWrongCodeAndLogsBothAnswers) {
  launchToVerifiedIntro();
  tap(SetupDeviceIntroViewController::kNextButtonIdentifier);
  const auto verify = top<SetupDeviceVerifyCodeViewController>();
  ASSERT_NE(verify, nullptr);
  const auto button = driver.findByIdentifier(SetupDeviceVerifyCodeView::kWrongCodeIdentifier);
  ASSERT_NE(button, nullptr);
  // On a phone the button spans the column less the margins.
  EXPECT_GE(button->frame().width(), 280);

  const auto& log = *app->analyticsLog();
  // Earlier screens may have logged events of their own, so only the growth counts: with 4 before,
  // the wrong code makes 5 and the right one 6.
  const auto before = log.analyticEvents().size();
  tap(SetupDeviceVerifyCodeView::kWrongCodeIdentifier);
  const auto alert = shownAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title(), AppLocalizedString("SETUP_WRONG_CODE_ERROR_TITLE"));
  EXPECT_EQ(alert->subtitle(), AppLocalizedString("SETUP_WRONG_CODE_ERROR_SUBTITLE"));
  dismissAlerts();
  EXPECT_EQ(top<SetupDeviceVerifyCodeViewController>(), verify);
  // This is a copy and does not grow with the log, which is why it is fetched again after the next
  // tap.
  auto events = log.analyticEvents();
  ASSERT_EQ(events.size(), before + 1);
  EXPECT_EQ(static_cast<int>(events.back().type()),
            SetupDeviceVerifyCodeViewController::kCodeVerificationEvent);
  EXPECT_EQ(events.back().value(), 0);

  tap(SetupDeviceVerifyCodeViewController::kNextButtonIdentifier);
  EXPECT_NE(top<SetupDeviceSelectCountryViewController>(), nullptr);
  events = log.analyticEvents();
  ASSERT_EQ(events.size(), before + 2);
  EXPECT_EQ(events.back().value(), 1);
}

// What the compositor leaves where nothing is drawn.
bool isBlack(const platform::Image::Pixel& pixel) {
  // All three channels must be below 24: (23, 23, 23) counts as black, (0, 0, 24) does not.
  return pixel.red < 24 && pixel.green < 24 && pixel.blue < 24;
}

bool isBlackAt(const platform::Image& image, int x, int y) {
  // A turn swaps width and height, so a place in one frame may lie outside another. Such a place
  // counts as not black, and the size checks come first because pixelAt must not be asked beyond
  // the image.
  return x < image.pixelWidth() && y < image.pixelHeight() && isBlack(image.pixelAt(x, y));
}

TEST_F(IntroTest, NoFrameOfATurnEitherWayShowsTheBarsBlack) {
  launchToVerifiedIntro();
  const auto header =
      vel_navigationController(*top<SetupDeviceIntroViewController>())->headerView();
  // Worked out anew at each call, in the window's coordinates, because the header's height may
  // differ between the orientations.
  const auto barBottom = [&] {
    return header->convertRectToView(header->bounds(), nullptr).maxY();
  };
  using platform::InterfaceOrientation;
  for (const auto turn :
       {InterfaceOrientation::LandscapeRight, InterfaceOrientation::LandscapeLeft}) {
    // Each turn is followed by the way back, so the second landscape also starts from portrait.
    for (const auto to : {turn, InterfaceOrientation::Portrait}) {
      const auto before = driver.renderFrame();
      const float barBefore = barBottom();
      platform::Application::shared()->rotate(to);
      std::vector<std::shared_ptr<const platform::Image>> between;
      // Seven frames at 1/8 to 7/8 of the turn. Its two ends are covered by the frames taken
      // before and after.
      for (int step = 0; step < 7; ++step) {
        run(platform::Application::kRotationDuration / 8);
        between.push_back(driver.renderFrame());
      }
      run(1);
      const auto after = driver.renderFrame();
      // The rows of the bars that every frame has: the status bar and the lower navigation bar.
      const int rows =
          static_cast<int>(std::min(barBefore, barBottom()) * ui.window->screen()->scale());
      // The scale turns points into pixels: bars ending at 96 and 64 points at scale 2 leave 128
      // rows to compare.
      for (std::size_t step = 0; step < between.size(); ++step) {
        const auto& frame = *between[step];
        int black = 0;
        for (int y = 0; y < std::min(rows, frame.pixelHeight()); ++y) {
          for (int x = 0; x < frame.pixelWidth(); ++x) {
            // Only a pixel that is black during the turn but in neither resting frame adds one.
            // Dark text or icons of the bars are black at rest too and so do not count at their
            // resting places.
            black += isBlack(frame.pixelAt(x, y)) && !isBlackAt(*before, x, y) &&
                     !isBlackAt(*after, x, y);
          }
        }
        EXPECT_EQ(black, 0) << "turning to " << static_cast<int>(to) << ", step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace setupscreenstest
