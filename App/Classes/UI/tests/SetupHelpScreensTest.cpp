/*
 * Tests two help screens that tell the user how to join a device's hotspot: the one for adding a
 * device and the one shown when the hotspot connection is lost. Both lay out a step, an example
 * picture of the Wi-Fi list and a second step as one block, and the tests check that it is centred
 * on a tall screen and scrolls on a short one. The lost-connection tests also feed fake Wi-Fi
 * networks to the hotspot detector, which decides whether the screen is presented at all. Views
 * are laid out explicitly before their frames are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "App/Classes/UI/AddDeviceHelpViewController.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/tests/AppScreensTestSupport.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeDeviceFacts.h"
#include "tests/fixtures/UiTestEnvironment.h"

using platform::Rect;

namespace {

// Holds a window of the chosen profile and installs fake device facts as the shared ones. The
// instance is global, so the destructor takes it out again and later tests do not see it.
class SetupHelpFixture {
 public:
  explicit SetupHelpFixture(platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : ui(profile) {
    facts->modelValue = "Linux";  // what the platform names this computer
    platform::DeviceFacts::setShared(facts);
    // A plain controller gives the lost-connection tests something to present from;
    // showAddDeviceHelp() replaces it with the help screen.
    ui.window->setRootViewController(root);
    ui.run(0);
  }
  ~SetupHelpFixture() { platform::DeviceFacts::setShared(nullptr); }

  kbtest::UiWindowTestEnvironment ui;
  std::shared_ptr<kbtest::FakeDeviceFacts> facts = std::make_shared<kbtest::FakeDeviceFacts>();
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
};

// Makes the help screen the window's root, checks its title and top edge, and returns its view
// already laid out, so callers can read frames at once.
std::shared_ptr<AddDeviceHelpView> showAddDeviceHelp(SetupHelpFixture& fixture) {
  const auto controller = std::make_shared<AddDeviceHelpViewController>();
  fixture.ui.window->setRootViewController(controller);
  fixture.ui.run(0);
  EXPECT_EQ(controller->title.get(), "Set up a new Kestrelbox");
  EXPECT_EQ(controller->extendsToTopEdge(), false);
  auto view = controller->helpView();
  view->layoutIfNeeded();
  return view;
}

TEST(AddDeviceHelpTest, OnATallScreenTheBlockIsCentred) {
  SetupHelpFixture fixture(platform::PlatformProfile::pad());
  const auto view = showAddDeviceHelp(fixture);
  const Rect step1 = view->step1View()->frame();
  const Rect step2 = view->step2View()->frame();
  const Rect example = view->wifiExampleView()->frame();
  EXPECT_EQ(step1.size.width, 510);
  EXPECT_EQ(example.minY(), step1.maxY() + 3);
  EXPECT_EQ(step2.minY(), example.maxY() + 3);
  // The height of the whole block: two outer margins of 20, the three parts and the two gaps of 3
  // between them. With a block of 400, for example, step 1 would start at (1024 - 400) / 2 = 312.
  const float block = 20 + step1.size.height + 3 + example.size.height + 3 + step2.size.height + 20;
  EXPECT_EQ(step1.minY(), std::round((1024 - block) / 2));
  // Content exactly as high as the screen means there is nothing to scroll.
  EXPECT_EQ(view->contentSize().height, 1024);
  EXPECT_EQ(view->step1View()->textView()->text(), "Open the Wi-Fi settings of your computer.");
  // Step 2 points at the example, which stands between the two steps.
  EXPECT_NE(view->step2View()->textView()->text().find("(it looks like the one above)"),
            std::string::npos);
  EXPECT_EQ(view->wifiExampleView()->exampleSSIDLabel()->text(), "Kestrelbox1234");
}

TEST(AddDeviceHelpTest, OnAShortScreenTheBlockStartsAtTheTopAndScrolls) {
  SetupHelpFixture fixture;
  const auto view = showAddDeviceHelp(fixture);
  // At a height of 150 the block no longer fits, so centring would push its top out of reach. The
  // layout falls back to a top margin of 20 and a content height that goes 20 past step 2.
  view->setFrame({0, 0, 320, 150});
  view->layoutIfNeeded();
  EXPECT_EQ(view->step1View()->frame().minY(), 20);
  EXPECT_EQ(view->step1View()->frame().size.width, 296);
  EXPECT_EQ(view->contentSize().height, view->step2View()->frame().maxY() + 20);
}

class LostHotspotTest : public ::testing::Test {
 protected:
  LostHotspotTest() {
    // The session needs a device with a name, because the example picture shows that name as the
    // network to join.
    session->setupDevice = std::make_shared<SetupPlixDevice>(std::string("192.168.255.249"));
    session->setupDevice->setFriendlyName("Living Room");
  }
  // Hands the detector the fake networks explicitly, so these tests do not depend on the shared
  // CaptiveNetwork. Returns whether the screen was presented.
  bool present() {
    return LostHotspotConnectionViewController::presentInViewController(fixture.root, session,
                                                                        SetupHotspotDetector(wifi));
  }

  SetupHelpFixture fixture;
  std::shared_ptr<kbtest::FakeCaptiveNetwork> wifi = std::make_shared<kbtest::FakeCaptiveNetwork>();
  std::shared_ptr<appscreenstest::DeviceOnlySession> session =
      std::make_shared<appscreenstest::DeviceOnlySession>();
};

TEST_F(LostHotspotTest, OnAnyHotspotNothingIsPresented) {
  // Another device's hotspot, still a set-up hotspot.
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Bedroom", "fa:8f:ca:00:11:22"});
  EXPECT_FALSE(present());
  // Gives a presentation that was started by mistake the time to show up before the check.
  fixture.ui.run(1);
  EXPECT_EQ(fixture.root->presentedViewController(), nullptr);
}

TEST_F(LostHotspotTest, WithoutTheAppsDelegateThePlatformsNetworksDecide) {
  // No detector is passed in this test, so the answer has to come from the shared networks.
  platform::CaptiveNetwork::setShared(wifi);
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Living Room", "d8:4e:31:ff:00:01"});
  EXPECT_FALSE(LostHotspotConnectionViewController::presentInViewController(fixture.root, session));
  // Having no Wi-Fi network at all counts as being off the hotspot, just like being on a foreign
  // one.
  wifi->setNetwork("wlan0", std::nullopt);
  EXPECT_TRUE(LostHotspotConnectionViewController::presentInViewController(fixture.root, session));
  // The shared instance outlives the test, so it is taken out again by hand.
  platform::CaptiveNetwork::setShared(nullptr);
}

TEST_F(LostHotspotTest, OffTheHotspotTheScreenShowsTheDevicesNetworkAndLeavesAfterADelay) {
  wifi->setNetwork("wlan0", platform::WifiNetworkInfo{"Home", "00:11:22:33:44:55"});
  EXPECT_TRUE(present());
  fixture.ui.run(1);
  const auto screen = std::dynamic_pointer_cast<LostHotspotConnectionViewController>(
      fixture.root->presentedViewController());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->session(), session);
  const auto view = screen->lostHotspotView();
  EXPECT_EQ(view->wifiExampleView()->exampleSSIDLabel()->text(), "Living Room");
  EXPECT_EQ(view->titleLabel()->text(), "Connection lost");
  EXPECT_EQ(view->step1View()->textView()->text(), "Open the Wi-Fi settings of your computer.");

  // Calls through the LostHotspotScreen interface, to show that the delayed dismissal works for a
  // caller that does not know the concrete class.
  const std::shared_ptr<LostHotspotScreen> asAppScreen = screen;
  asAppScreen->dismissWithDelay();
  // Still presented after 0.4 and gone by 1.4 in all, which brackets the delay without fixing its
  // exact length.
  fixture.ui.run(0.4);
  EXPECT_EQ(fixture.root->presentedViewController(), screen);
  fixture.ui.run(1);
  EXPECT_EQ(fixture.root->presentedViewController(), nullptr);
}

TEST_F(LostHotspotTest, ATallScreenCentresTheStepsAndAShortOneScrollsBelowTheExplanation) {
  // The fake starts without a network, which is enough for the screen to be presented.
  EXPECT_TRUE(present());
  fixture.ui.run(1);
  const auto screen = std::static_pointer_cast<LostHotspotConnectionViewController>(
      fixture.root->presentedViewController());
  const auto view = screen->lostHotspotView();
  view->layoutIfNeeded();
  const Rect example = view->wifiExampleView()->frame();
  const Rect step1 = view->step1View()->frame();
  const Rect step2 = view->step2View()->frame();
  const Rect explanation = view->explanationTextView()->frame();
  EXPECT_EQ(view->titleLabel()->frame().minY(), 20);
  EXPECT_EQ(explanation.minY(), view->titleLabel()->frame().maxY() + 20);
  EXPECT_EQ(explanation.size.width, 320) << "full width on a phone";
  EXPECT_EQ(step1.size.width, example.size.width);
  const float block = 20 + step1.size.height + 3 + example.size.height + 3 + step2.size.height + 20;
  // The block is centred on the 568 high screen but never above the end of the explanation. With a
  // block of 301 the centred start is 133.5, rounded up to 134; if the explanation ended at 180,
  // the block would start at 180 instead.
  EXPECT_EQ(step1.minY(), std::max(explanation.maxY(), std::ceil((568 - block) / 2)));
  EXPECT_GE(step1.minY(), explanation.maxY());

  // The width stays 320, so the parts keep their heights and the block computed above can be used
  // again. With a height of 200 the block moves directly under the explanation, and the content is
  // as high as the two together.
  view->setFrame({0, 0, 320, 200});
  view->layoutIfNeeded();
  EXPECT_EQ(view->step1View()->frame().minY(), view->explanationTextView()->frame().maxY());
  EXPECT_EQ(view->contentSize().height, view->explanationTextView()->frame().maxY() + block);
}

}  // namespace
