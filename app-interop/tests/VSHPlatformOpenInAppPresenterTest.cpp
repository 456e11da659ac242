/*
 * Runs the open-in menu and the failure alert as real views in a window, where the driver finds
 * texts and taps them. The fixture installs the shared keychain and defaults, shows an empty root
 * screen and leaves the controller with its own presenter. A test sets the launcher's schemes,
 * presents the menu, taps, and then checks what was opened and what is still on screen. The phone
 * profile shows a Cancel button; the pad variant reuses the fixture to check the menu placed
 * beside its anchor.
 */
#include "app-interop/VSHPlatformOpenInAppPresenter.h"

#include <gtest/gtest.h>

#include "app-interop/VSHOpenInAppController.h"
#include "platform/core/UserDefaults.h"
#include "platform/security/MemoryKeychain.h"
#include "platform/ui/ViewController.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

using platform::Json;

// Atlas takes map links when installed; Maps can also be fetched from the store.
Json mapAppsList() {
  // Both patterns match the link used here. Atlas has no StoreID, so it can be offered only while
  // its scheme is handled.
  return Json::parse(R"json([
    {"AppName": "Maps", "StoreID": "1",
     "Mapping": [{"SourceScheme": "https", "SourcePattern": "^https://maps\\.example\\.com/(.*)$",
                  "DestinationPattern": "vmaps://$1"}]},
    {"AppName": "Atlas", "AppPriority": 20,
     "Mapping": [{"SourceScheme": "https", "SourcePattern": "^https://maps\\.example\\.com/",
                  "DestinationScheme": "vatlas"}]}
  ])json");
}

// The controller as the app makes it, with its own menu and alert, in a window.
class OpenInMenuTest : public ::testing::Test, public kbtest::UiWindowTestEnvironment {
 protected:
  // The profile reaches the window environment before anything is shown, so a derived fixture can
  // switch device without repeating the setup.
  explicit OpenInMenuTest(platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : kbtest::UiWindowTestEnvironment(profile) {
    platform::Keychain::setShared(keychain);
    platform::UserDefaults::setStandard(defaults);
    window->setRootViewController(root);
    driver.emplace();
    driver->wait(0.1);
  }
  ~OpenInMenuTest() override {
    // The controller is released first and the window given time to settle, while the driver,
    // keychain and defaults it may need are still there.
    controller.reset();
    driver->wait(1);
    driver.reset();
    window->setRootViewController(nullptr);
    platform::UserDefaults::setStandard(nullptr);
    platform::Keychain::setShared(nullptr);
  }

  void present(VSHMenuAnchor anchor) {
    controller->presentOpenInMenuForURL(link, std::nullopt, anchor);
    // Gives the menu time to finish appearing, so later lookups and taps meet its final position.
    driver->wait(1);
  }
  void tapText(const std::string& text) {
    const auto view = driver->findByText(text);
    // A failure here leaves only this helper, not the test, so the view tree is printed to show
    // what was on screen instead.
    ASSERT_TRUE(view) << text << "\n" << driver->dumpViewTree();
    driver->tap(*view);
    driver->wait(1);
  }

  const platform::Url link = *platform::Url::parse("https://maps.example.com/x");
  std::shared_ptr<platform::MemoryKeychain> keychain =
      std::make_shared<platform::MemoryKeychain>("TEAM.com.veltra.Kestrelbox");
  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  // Fields are initialised in the order they are declared, so the launcher has to stay above the
  // controller that receives it.
  std::shared_ptr<VSHOpenInAppController> controller =
      VSHOpenInAppController::createWithAppsList(mapAppsList(), Json::array(), {}, launcher);
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  std::optional<platform::UiDriver> driver;
};

TEST_F(OpenInMenuTest, ChosenAppOpensTheLink) {
  launcher->setHandledSchemes({"vatlas", "itms-apps"});
  controller->setAllowsAppsDownload(true);
  present({VSHMenuAnchor::Kind::kView, root->view(), {}});
  EXPECT_TRUE(driver->findByText("https://maps.example.com/x"));
  EXPECT_TRUE(driver->findByText("Download Maps"));
  EXPECT_TRUE(driver->findByText("Cancel"));
  tapText("Open in Atlas");
  EXPECT_EQ(launcher->openedUrls(), std::vector<std::string>{"vatlas://maps.example.com/x"});
  EXPECT_FALSE(driver->findByText("Download Maps"));
  // The choice closes the menu and also drops the held link, which lets the next call present a
  // new one.
  EXPECT_FALSE(controller->currentURL());

  // Cancel closes the menu and opens nothing.
  present({VSHMenuAnchor::Kind::kView, root->view(), {}});
  tapText("Cancel");
  EXPECT_FALSE(driver->findByText("Open in Atlas"));
  EXPECT_EQ(launcher->openedUrls().size(), 1u);
}

TEST_F(OpenInMenuTest, FailedHandOverShowsTheAlert) {
  launcher->setHandledSchemes({"vatlas"});
  present({});                      // no place: the key window
  launcher->setHandledSchemes({});  // uninstalled meanwhile
  tapText("Open in Atlas");
  // The link was not opened, so the menu has to give way to the alert with the original address.
  EXPECT_TRUE(launcher->openedUrls().empty());
  EXPECT_TRUE(driver->findByText("Error"));
  EXPECT_TRUE(driver->findByText("Unable to open URL: https://maps.example.com/x"));
  tapText("OK");
  EXPECT_FALSE(driver->findByText("Unable to open URL: https://maps.example.com/x"));
}

class OpenInPopoverTest : public OpenInMenuTest {
 protected:
  OpenInPopoverTest() : OpenInMenuTest(platform::PlatformProfile::pad()) {}
};

TEST_F(OpenInPopoverTest, PadShowsTheMenuBesideItsAnchorWithoutCancel) {
  launcher->setHandledSchemes({"vatlas"});
  // The anchor is a small rectangle well inside the root view, which leaves room for the menu
  // beside it.
  const platform::Rect anchor{600, 100, 40, 40};
  present({VSHMenuAnchor::Kind::kRectInView, root->view(), anchor});
  const auto button = driver->findByText("Open in Atlas");
  ASSERT_TRUE(button);
  EXPECT_FALSE(driver->findByText("Cancel"));
  // Both rectangles are converted with nullptr as the target, so they share one coordinate space
  // and can be compared.
  const platform::Rect frame = button->convertRectToView(button->bounds(), nullptr);
  EXPECT_FALSE(frame.intersects(root->view()->convertRectToView(anchor, nullptr)));
  // The narrow button tells this menu from one that spans the screen.
  EXPECT_LT(frame.width(), 300);

  // A tap beside the menu closes it without opening anything.
  driver->tap(platform::Point{100, 900});
  driver->wait(1);
  EXPECT_FALSE(driver->findByText("Open in Atlas"));
  EXPECT_TRUE(launcher->openedUrls().empty());
  // With no Cancel button here, the outside tap has to do its work and release the held link too.
  EXPECT_FALSE(controller->currentURL());
}

}  // namespace
