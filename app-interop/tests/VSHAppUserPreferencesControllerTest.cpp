/*
 * Puts the preferences screen in a window and checks it with simulated taps and by reading its
 * table. The fixture builds three apps around a fake launcher, whose handled schemes decide
 * whether a row gets a switch or an install button. Taps on a switch are followed into the stored
 * preferences and the notification, taps on the install button into a recording delegate. The
 * standard user defaults and the default image cache provider are process-wide, so they are set
 * before the screen is built and put back to null afterwards.
 */
#include "app-interop/VSHAppUserPreferencesController.h"

#include <gtest/gtest.h>

#include "Shared/UserInterface/VSHCachedNetworkImage.h"
#include "Shared/UserInterface/VSHLRUCache.h"
#include "app-interop/VSHAppUserPreferences.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Switch.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeUrlLauncher.h"
#include "tests/fixtures/UiTestEnvironment.h"

namespace {

using platform::Json;

// Hands out a cache of the test's own.
class TestCacheProvider : public VSHCacheProvider {
 public:
  std::shared_ptr<VSHCache> cache() const override { return cache_; }
  void setCache(std::shared_ptr<VSHCache> cache) override { cache_ = std::move(cache); }

 private:
  // Each provider starts with a new cache, so an icon stored by one test cannot satisfy another.
  std::shared_ptr<VSHCache> cache_ = VSHLRUCache::create();
};

class RecordingPreferencesDelegate : public VSHAppUserPreferencesDelegate {
 public:
  void appUserPreferencesControllerDidSelectInstallApp(
      VSHAppUserPreferencesController&, const std::shared_ptr<VSHApp>& app) override {
    installs.push_back(app->name());
  }
  std::vector<std::string> installs;
};

// Maps and Mail are installed (the launcher opens their schemes), Notes is not.
class AppUserPreferencesScreenTest : public ::testing::Test,
                                     public kbtest::UiWindowTestEnvironment {
 protected:
  // The defaults and the handled schemes are in place before the controller is created and shown,
  // because the rows are built from both. The driver comes last, once the window has something to
  // drive.
  AppUserPreferencesScreenTest() {
    platform::UserDefaults::setStandard(defaults);
    launcher->setHandledSchemes({"vmaps", "vmail"});
    apps = {app("Maps", "vmaps"), app("Mail", "vmail"), app("Notes", "vnotes")};
    controller = VSHAppUserPreferencesController::create(apps, center);
    controller->setDelegate(delegate);
    window->setRootViewController(controller);
    driver.emplace();
    driver->wait(0.1);
  }
  ~AppUserPreferencesScreenTest() override {
    // Teardown runs the setup backwards: the driver goes while the window still has its screen,
    // and the shared defaults are cleared only after the screen has left the window.
    driver.reset();
    window->setRootViewController(nullptr);
    platform::UserDefaults::setStandard(nullptr);
  }

  std::shared_ptr<VSHApp> app(const std::string& name, const std::string& scheme) {
    return VSHApp::create(
        Json{{"AppName", name},
             {"Mapping",
              Json::array({Json{{"SourceScheme", "https"}, {"DestinationScheme", scheme}}})}},
        {}, {}, launcher);
  }
  // Asks the table again on each call instead of keeping the view, since a row can swap its button
  // for a switch when the app returns to the foreground.
  std::shared_ptr<platform::View> accessory(std::int32_t row) {
    return controller->tableView()->cellForRowAtIndexPath({0, row})->accessoryView();
  }

  std::shared_ptr<platform::UserDefaults> defaults = std::make_shared<platform::UserDefaults>("");
  std::shared_ptr<kbtest::FakeUrlLauncher> launcher = std::make_shared<kbtest::FakeUrlLauncher>();
  std::shared_ptr<RecordingPreferencesDelegate> delegate =
      std::make_shared<RecordingPreferencesDelegate>();
  std::vector<std::shared_ptr<VSHApp>> apps;
  std::shared_ptr<VSHAppUserPreferencesController> controller;
  std::optional<platform::UiDriver> driver;
};

TEST_F(AppUserPreferencesScreenTest, ListsEveryAppWithItsSwitchOrInstallButton) {
  EXPECT_EQ(controller->title.get(), "Use Veltra Apps");
  EXPECT_EQ(controller->headerLabel()->text(), "Use the app instead of the browser.");
  EXPECT_EQ(controller->tableView()->numberOfRowsInSection(0), 3);
  EXPECT_FLOAT_EQ(controller->tableView()->rectForRowAtIndexPath({0, 0}).height(), 40);
  ASSERT_TRUE(driver->findByText("Maps"));
  ASSERT_TRUE(driver->findByText("Notes"));
  // Rows follow the order of the apps passed in, so 0 and 1 are Maps and Mail. Nothing has been
  // stored yet, and an app without a stored choice counts as enabled.
  for (std::int32_t row : {0, 1}) {
    const auto control = std::dynamic_pointer_cast<platform::Switch>(accessory(row));
    ASSERT_TRUE(control) << row;
    EXPECT_TRUE(control->isOn());
  }
  const auto install = std::dynamic_pointer_cast<platform::Button>(accessory(2));
  ASSERT_TRUE(install);
  EXPECT_TRUE(driver->findByText("Install"));
}

TEST_F(AppUserPreferencesScreenTest, SwitchesStoreTheChoiceAndInstallAsksTheDelegate) {
  int notices = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      kAppUserPreferencesNotification, [&](const platform::Notification&) { ++notices; });
  driver->tap(*accessory(1));
  EXPECT_FALSE(VSHAppUserPreferences::isAppEnabled(*apps[1]));
  EXPECT_TRUE(VSHAppUserPreferences::isAppEnabled(*apps[0]));
  // The stored list names the apps that are switched off, not those that are on: after the tap it
  // holds Mail alone, while Maps is absent and still enabled.
  EXPECT_EQ(defaults->objectForKey(VSHAppUserPreferences::kPreferencesKey), (Json{"Mail"}));
  driver->tap(*accessory(1));
  EXPECT_TRUE(VSHAppUserPreferences::isAppEnabled(*apps[1]));
  // One notice for switching off and one for switching on again.
  EXPECT_EQ(notices, 2);

  driver->tap(*driver->findByText("Install"));
  EXPECT_EQ(delegate->installs, (std::vector<std::string>{"Notes"}));
}

TEST_F(AppUserPreferencesScreenTest, SwitchedOffAppShowsOffAndAnInstalledAppGetsItsSwitchOnReturn) {
  // The choice is stored while the screen is already showing, and Notes becomes installed during
  // the stay in the background. Both rows must therefore be refreshed on return.
  VSHAppUserPreferences::setAppEnabled(*apps[0], false);
  lifecycle.enterBackground();
  launcher->setHandledSchemes({"vmaps", "vmail", "vnotes"});
  lifecycle.enterForeground();
  driver->wait(0.1);
  const auto maps = std::dynamic_pointer_cast<platform::Switch>(accessory(0));
  ASSERT_TRUE(maps);
  EXPECT_FALSE(maps->isOn());
  EXPECT_TRUE(std::dynamic_pointer_cast<platform::Switch>(accessory(2)));
  EXPECT_FALSE(driver->findByText("Install"));
}

TEST_F(AppUserPreferencesScreenTest, CachedIconShowsAtOnceAt29PointsBeforeTheName) {
  const auto provider = std::make_shared<TestCacheProvider>();
  // The provider has to be set before the screen makes its cells, or the icon would be looked up
  // in another cache.
  VSHCachedNetworkImage::setDefaultCacheProvider(provider);
  // The list names an icon for each screen scale; the one of this screen is cached.
  const auto icon = platform::GraphicsContext::createBitmap({58, 58}, true, 2)->makeImage();
  Json urls = Json::array();
  for (const char* scale : {"1", "2", "3"}) {
    const std::string url = std::string("https://icons.test/maps-29x29-") + scale + "x.png";
    urls.push_back(url);
    // The same image is stored under all three addresses, so the check does not depend on which
    // scale the screen picks. The key comes from the image class itself to match its own lookup.
    provider->cache()->setObject(
        icon, VSHNetworkImage::cacheKeyForImageURL(*platform::Url::parse(url), {}));
  }
  const Json row = Json{
      {"AppName", "Maps"},
      {"AppIconURLs", urls},
      {"Mapping", Json::array({Json{{"SourceScheme", "https"}, {"DestinationScheme", "vmaps"}}})}};
  const auto withIcon = VSHApp::create(row, {}, {}, launcher);
  const auto screen = VSHAppUserPreferencesController::create({withIcon}, center);
  window->setRootViewController(screen);
  driver->wait(0.1);
  const auto cell = std::dynamic_pointer_cast<VSHAppUserPreferencesCell>(
      screen->tableView()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  cell->layoutIfNeeded();
  EXPECT_TRUE(cell->imageView()->image());
  EXPECT_EQ(cell->imageView()->frame().size, (platform::Size{29, 29}));
  EXPECT_FLOAT_EQ(cell->textLabel()->frame().minX(), cell->imageView()->frame().maxX() + 25);
  EXPECT_FLOAT_EQ(cell->imageView()->layer().cornerRadius(), 4);
  VSHCachedNetworkImage::setDefaultCacheProvider(nullptr);
}

}  // namespace
