/*
 * Tests the settings screen by reading its rows and selecting them as the table would, then
 * looking at the controller that ends up on top of the navigation stack. Web pages run on fake
 * engines, so a test decides itself when a load finishes or fails. The fixture shows the screen
 * before each test body starts, with a list of known apps fed in as JSON.
 */
#include "App/Classes/UI/AppSettingsViewController.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

#include "App/Classes/UI/SettingsFeedbackViewController.h"
#include "App/Classes/UI/tests/AppScreensTestSupport.h"
#include "platform/core/Bundle.h"
#include "tests/fixtures/FakeWebViewEngine.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"

namespace {

using ::testing::ElementsAre;

// Known apps in another order than the screen's, one of the screen's missing, and one more.
platform::Json knownApps() {
  // The order is the reverse of the one the screen shows, so a list passed through unsorted would
  // fail the test of the apps list.
  return platform::Json::parse(R"json([
    {"AppName": "Tembril"}, {"AppName": "Other"}, {"AppName": "Veltra Maps"}, {"AppName": "Ambrel"}
  ])json");
}

class AppSettingsTest : public appscreenstest::AppScreensTest {
 protected:
  // Asks the controller for each cell directly, so rows that are scrolled out of view count too. A
  // cell with a detail label gives both texts joined by an equals sign, as in "Version=" and the
  // number.
  std::vector<std::string> rows(std::int32_t section) {
    std::vector<std::string> shown;
    auto& table = *settings->tableView();
    for (std::int32_t row = 0; row < table.numberOfRowsInSection(section); ++row) {
      const auto cell =
          settings->cellForRowAtIndexPath(table, platform::IndexPath::forRow(row, section));
      std::string text = cell->textLabel()->text();
      if (cell->detailTextLabel()) text += "=" + cell->detailTextLabel()->text();
      shown.push_back(text);
    }
    return shown;
  }

  // Returns the top controller after the push has had time to run; for a row that opens nothing,
  // that is the settings screen itself.
  std::shared_ptr<platform::ViewController> select(std::int32_t row, std::int32_t section) {
    settings->didSelectRowAtIndexPath(*settings->tableView(),
                                      platform::IndexPath::forRow(row, section));
    ui.run(1);
    return navigation->topController();
  }

  // Members are initialised in this order: the fake engines come before the screen that may open
  // web pages, and settings before navigation, which shows it.
  kbtest::ScopedFakeWebViewEngines engines;
  std::shared_ptr<AppSettingsViewController> settings =
      AppSettingsViewController::create(VSHOpenInAppController::createWithAppsList(knownApps()));
  std::shared_ptr<VELUINavigationController> navigation = showInNavigation(settings);
};

TEST_F(AppSettingsTest, ThreeSectionsEndingWithTheBundleVersionAsStored) {
  EXPECT_EQ(settings->title.get(), "Settings");
  EXPECT_EQ(settings->tableView()->numberOfSections(), 3);
  EXPECT_THAT(rows(0), ElementsAre("Veltra apps", "Help", "Send feedback"));
  EXPECT_THAT(rows(1), ElementsAre("Terms of service", "Privacy policy", "Open-source licences"));
  const auto version = platform::Bundle::main().infoString("CFBundleVersion");
  ASSERT_TRUE(version.has_value());
  EXPECT_THAT(rows(2), ElementsAre("Version=" + *version));
  // The version row leads nowhere, so the settings screen is still on top.
  EXPECT_EQ(select(0, 2), settings);
}

TEST_F(AppSettingsTest, WebPagesGetTheirTitleOnlyOnceLoaded) {
  const auto help = std::dynamic_pointer_cast<VELWebViewController>(select(1, 0));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->request()->url().absoluteString(), "http://www.kestrelbox.example/help");
  // Before the load ends the title must not be there yet; afterwards it is the row's own text, not
  // the "Some page" that the engine reports.
  EXPECT_NE(help->title.get(), "Help");
  engines.engines().back()->finishLoad("Some page");
  EXPECT_EQ(help->title.get(), "Help");
  // Back to the settings screen, so that the next selection is pushed from there.
  navigation->popViewController(false);
  ui.run(1);

  const auto terms = std::dynamic_pointer_cast<VELWebViewController>(select(0, 1));
  ASSERT_NE(terms, nullptr);
  EXPECT_EQ(terms->request()->url().absoluteString(), "http://www.veltra.example/policies/terms/");
  // A failed load must leave the page without the row's title.
  engines.engines().back()->failLoad(platform::Error("test", 1));
  EXPECT_NE(terms->title.get(), "Terms of service");
}

TEST_F(AppSettingsTest, TheLicencesPageShipsAndNamesTheLinkedLibraries) {
  const auto page = std::dynamic_pointer_cast<VELWebViewController>(select(2, 1));
  ASSERT_NE(page, nullptr);
  const auto url = page->request()->url();
  EXPECT_EQ(url.scheme(), "file");
  // The URL's path may hold percent escapes, which the file system does not understand. If
  // decoding fails, the empty path makes the opening check below fail.
  const auto path = platform::Url::percentDecode(url.path()).value_or("");
  std::ifstream file(path);
  ASSERT_TRUE(file) << path;
  // Reads the whole file from disk, because the fake engine does not supply the page's text.
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  for (const char* library : {"libssl", "libcurl", "libprotobuf", "libicu", "libgtk-4", "nlohmann"})
    EXPECT_NE(text.find(library), std::string::npos) << library;
  engines.engines().back()->finishLoad("Licences");
  EXPECT_EQ(page->title.get(), "Open-source licences");
}

TEST_F(AppSettingsTest, ThePrivacyPageIsInTheUsersLanguage) {
  // Switches the locale for this test only; the language shows up as "de" in the URL's path.
  kbtest::ScopedLocaleEnvironment german("de", "de_DE.UTF-8", "de_DE.UTF-8");
  EXPECT_EQ(
      AppSettingsViewController::webPageURL(platform::IndexPath::forRow(1, 1))->absoluteString(),
      "https://www.veltra.example/intl/de/policies/privacy/");
}

TEST_F(AppSettingsTest, TheAppsListKeepsTheScreensOrderAndLeavesOutUnknownNames) {
  // The cast gives null if another kind of screen was opened, and the assertion then stops the
  // test before it is used.
  const auto preferences = std::dynamic_pointer_cast<VSHAppUserPreferencesController>(select(0, 0));
  ASSERT_NE(preferences, nullptr);
  std::vector<std::string> names;
  for (const auto& app : preferences->appsList()) names.push_back(app->name());
  // "Other" is known but not on the screen's list, so it is dropped; the rest follow the screen's
  // order, not that of the JSON.
  EXPECT_THAT(names, ElementsAre("Ambrel", "Veltra Maps", "Tembril"));
  EXPECT_EQ(preferences->delegate(), settings);
}

TEST_F(AppSettingsTest, FeedbackOpensWithoutADevice) {
  const auto feedback = std::dynamic_pointer_cast<SettingsFeedbackViewController>(select(2, 0));
  ASSERT_NE(feedback, nullptr);
  // No test step has chosen a device, and the feedback screen has to open all the same.
  EXPECT_EQ(feedback->device(), nullptr);
}

}  // namespace
