/*
 * Draws a handful of set-up and start screens and compares each with a stored picture. A test
 * prepares a session with fixed values or launches the app, puts the screen in the window, and
 * ends in expectSnapshot, which lets the screen settle before comparing. The pad fixture reuses
 * all of this and passes another platform profile to the same constructor.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "App/Classes/UI/SetupDeviceSuccessfulViewController.h"
#include "App/Classes/UI/SetupDeviceVerifyCodeViewController.h"
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"
#include "App/Classes/UI/StartupView.h"
#include "SetupScreensTestSupport.h"
#include "platform/text/PangoTextEngine.h"
#include "tests/fixtures/TestDeviceChain.h"

namespace setupscreenstest {
namespace {

// The set-up and start screens drawn with the real text engine and the pinned fonts, against
// reference pictures.
class SetupScreensSnapshotTest : public ScreenTest {
 protected:
  explicit SetupScreensSnapshotTest(
      platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : ScreenTest(profile) {}

  void expectSnapshot(const std::string& name) {
    // Gives a screen time to settle, so the picture is not taken halfway through a transition.
    run(1);
    const auto result = driver.compareSnapshot(std::filesystem::path(APP_UI_SNAPSHOT_DIR) / name);
    EXPECT_TRUE(result.matches()) << result.message();
  }
  std::shared_ptr<SetupSession> namedSession() {
    auto session = idleSession();
    session->device()->setFriendlyName("Kestrelbox4821");
    session->device()->setMacAddress("FA:8F:CA:00:12:AA");
    session->setUpdatedName("Den");
    auto home = std::make_shared<WiFiNetwork>();
    home->setSsid("Home");
    home->setAuthType(WPAAuthWPA2_PSK);
    session->setSelectedWiFiNetwork(home);
    return session;
  }

  // Built after the ScreenTest base and before the test body, so the body's screens use this
  // engine; it is gone again before the base tears down.
  platform::ScopedTextEngine pango{platform::PangoTextEngine::create()};
};

TEST_F(SetupScreensSnapshotTest, WiFiFormWithAPassword) {
  const auto form = SetupDeviceWiFiViewController::create(namedSession());
  show(form);
  expectSnapshot("setup-wifi-form.png");
}

TEST_F(SetupScreensSnapshotTest, SetUpFinished) {
  show(std::make_shared<SetupDeviceSuccessfulViewController>(namedSession(), 1));
  expectSnapshot("setup-finished.png");
}

TEST_F(SetupScreensSnapshotTest, StartWithoutDevices) {
  // The base constructor starts on the hotspot, where a launch leads into set-up, so this must
  // come before the launch.
  setOnHotspot(false);
  app->applicationDidFinishLaunching({});
  run(5);
  expectSnapshot("startup-no-device.png");
}

class PadSetupScreensSnapshotTest : public SetupScreensSnapshotTest {
 protected:
  PadSetupScreensSnapshotTest() : SetupScreensSnapshotTest(platform::PlatformProfile::pad()) {}
};

TEST_F(PadSetupScreensSnapshotTest, CheckTheCode) {
  const auto session = idleSession();
  // Nothing answers as a device in this test, so the certificate is set by hand from the test
  // chain.
  session->device()->setCertificate(PlixCertificate(
      kbtest::TestDeviceChain::certificatePem("device"), std::nullopt, std::nullopt));
  show(SetupDeviceVerifyCodeViewController::create(session));
  expectSnapshot("setup-verify-code-pad.png");
}

}  // namespace
}  // namespace setupscreenstest
