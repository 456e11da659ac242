/*
 * Drives the environment picker as a presented screen and checks that choosing a row stores its
 * index, moves the mark and dismisses the screen. The fixture hands the screen the same defaults
 * store that the test reads back, and it turns the table into plain strings for comparison. A
 * death test covers a row past the end.
 */
#include "App/Classes/UI/DeveloperSettingsViewController.h"

#include <gmock/gmock.h>

#include "App/Classes/UI/tests/AppScreensTestSupport.h"

namespace {

using ::testing::ElementsAre;

class DeveloperSettingsTest : public appscreenstest::AppScreensTest {
 protected:
  std::vector<std::string> rows() {
    std::vector<std::string> shown;
    auto& table = *screen->tableView();
    for (std::int32_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
      const auto cell = screen->cellForRowAtIndexPath(table, platform::IndexPath::forRow(row, 0));
      // A row with an accessory view counts as the chosen one and gets a "* " prefix.
      shown.push_back((cell->accessoryView() ? "* " : "") + cell->textLabel()->text());
    }
    return shown;
  }

  std::shared_ptr<DeveloperSettingsViewController> screen =
      DeveloperSettingsViewController::create(defaults);
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
};

TEST_F(DeveloperSettingsTest, ChoosingAnEnvironmentStoresItAndCloses) {
  show(root);
  root->presentViewController(screen, false);
  ui.run(1);
  EXPECT_EQ(screen->title.get(), "Select an environment");
  EXPECT_THAT(rows(), ElementsAre("* Dogfood", "Staging", "Developer", "Production"));

  // Calls the selection handler directly, without a touch. Row 2, "Developer", is stored as the
  // integer 2.
  screen->didSelectRowAtIndexPath(*screen->tableView(), platform::IndexPath::forRow(2, 0));
  ui.run(1);
  EXPECT_EQ(defaults->integerForKey(DeveloperSettingsViewController::kEnvironmentKey), 2);
  EXPECT_THAT(rows(), ElementsAre("Dogfood", "Staging", "* Developer", "Production"));
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

using DeveloperSettingsDeathTest = DeveloperSettingsTest;

TEST_F(DeveloperSettingsDeathTest, OnlyFourEnvironmentsExist) {
  screen->view();
  // Valid rows are 0 to 3, so 4 is the first one out of range.
  EXPECT_DEATH(
      screen->cellForRowAtIndexPath(*screen->tableView(), platform::IndexPath::forRow(4, 0)),
      "Invalid row for environment section: 4");
}

}  // namespace
