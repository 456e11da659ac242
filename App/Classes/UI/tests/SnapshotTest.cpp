/*
 * Shows a whole screen in a test window, lets it settle and compares the drawn window with a
 * stored picture. What could change the picture from one machine to another is fixed first: the
 * device model, the text engine and the device's name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "App/Classes/UI/ConnectDeviceHelpViewController.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/tests/AppScreensTestSupport.h"
#include "SetupLib/Source/SetupPlixDevice.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/ui/Window.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeCaptiveNetwork.h"
#include "tests/fixtures/FakeDeviceFacts.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

// Screens drawn with the real text engine and the pinned fonts, against reference pictures.
class AppScreenSnapshotTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so `facts` can be filled in and made the
  // shared instance before a test creates its screen.
  AppScreenSnapshotTest() {
    facts->modelValue = "Phone";
    platform::DeviceFacts::setShared(facts);
  }
  // The shared instance outlives the fixture, so it is reset to keep the fake from reaching later
  // tests.
  ~AppScreenSnapshotTest() override { platform::DeviceFacts::setShared(nullptr); }

  void expectSnapshot(const std::string& name) {
    // A second of run time lets layout and the presentation's animation finish before the picture
    // is taken.
    ui.run(1);
    const auto result = driver.compareSnapshot(std::filesystem::path(APP_UI_SNAPSHOT_DIR) / name);
    EXPECT_TRUE(result.matches()) << result.message();
  }

  kbtest::UiWindowTestEnvironment ui;
  // Declared after `ui`, so it is put in place after the environment is set up and removed before
  // the environment goes.
  platform::ScopedTextEngine pango{platform::PangoTextEngine::create()};
  std::shared_ptr<kbtest::FakeDeviceFacts> facts = std::make_shared<kbtest::FakeDeviceFacts>();
  platform::UiDriver driver;
};

TEST_F(AppScreenSnapshotTest, ConnectDeviceHelp) {
  ui.window->setRootViewController(std::make_shared<ConnectDeviceHelpViewController>());
  expectSnapshot("connect-device-help.png");
}

TEST_F(AppScreenSnapshotTest, LostHotspot) {
  const auto root = std::make_shared<platform::ViewController>();
  ui.window->setRootViewController(root);
  const auto session = std::make_shared<appscreenstest::DeviceOnlySession>();
  session->setupDevice = std::make_shared<SetupPlixDevice>(std::string("192.168.255.249"));
  session->setupDevice->setFriendlyName("Kestrelbox4821");
  // The screen may decline to appear and says so in its result. Without this check the picture
  // would be compared with the bare root screen.
  ASSERT_TRUE(LostHotspotConnectionViewController::presentInViewController(
      root, session, SetupHotspotDetector(std::make_shared<kbtest::FakeCaptiveNetwork>())));
  expectSnapshot("lost-hotspot.png");
}

}  // namespace
