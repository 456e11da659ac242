/*
 * Tests the settings page of one device: its rows, the screens they open, the feedback button in
 * its footer and its layout when the screen turns. The page reads a device record and takes some
 * of its follow-up screens from maker functions in a shared context, which the fixture replaces
 * with titled blanks. Tests change the record or choose a row through the table's callbacks, let
 * the navigation settle and check what is shown. Layout tests measure frames in window
 * coordinates.
 */
#include "App/Classes/UI/SettingsDeviceViewController.h"

#include <gmock/gmock.h>

#include "App/Classes/UI/SettingsDeviceNameViewController.h"
#include "App/Classes/UI/SettingsFeedbackViewController.h"
#include "App/Classes/UI/SettingsGeneralViewController.h"
#include "App/Classes/UI/SettingsLocaleViewController.h"
#include "App/Classes/UI/SettingsTimeFormat.h"
#include "App/Classes/UI/tests/AppScreensTestSupport.h"

namespace {

using ::testing::ElementsAre;

// Takes the expected text from the same lookup that serves the app, so the tests do not depend on
// its wording; "?" stands for a format without a text.
std::string timeFormatText(long format) {
  return PLXLocalizedStringForTimeFormat(format).value_or("?");
}

class SettingsDeviceTest : public appscreenstest::AppScreensTest {
 protected:
  static std::shared_ptr<SetupPlixDevice> makeRecord() {
    auto made = device("Living Room", "a");
    // The lowest build that still gets the time format row, so the fixture starts with all six
    // rows.
    made->setBuildVersion("15339");
    made->setSsid("Home");
    made->setTimeZone(PlixTimeZone("Europe/Berlin", "Berlin", 60));
    made->setTimeFormat(-1);
    return made;
  }

  // The page was created with this context before the body runs, so the makers must be looked up
  // when a row is chosen and not when the page is made.
  SettingsDeviceTest() {
    const auto maker = [this](const std::string& name) {
      return [this, name](std::shared_ptr<SetupPlixDevice> forDevice) {
        // Catches a row that opens its screen for another device than the one the page shows.
        EXPECT_EQ(forDevice, record);
        auto screen = std::make_shared<platform::ViewController>();
        screen->title.set(name);
        return screen;
      };
    };
    context->wifiSettings = maker("wifi");
    context->timeZoneSettings = maker("time zone");
    context->timeFormatSettings = maker("time format");
  }

  // Label and detail of each row.
  std::vector<std::string> rows() {
    std::vector<std::string> shown;
    auto& table = *settings->tableView();
    for (std::int32_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
      // Asks the page for the cell instead of the table, so rows that are scrolled out of sight
      // are included.
      const auto cell = settings->cellForRowAtIndexPath(table, platform::IndexPath::forRow(row, 0));
      shown.push_back(cell->textLabel()->text() + "=" + cell->detailTextLabel()->text());
    }
    return shown;
  }

  // Runs long enough for the push to finish before reading the top screen. That screen stays on
  // the stack, so a caller has to pop it before choosing the next row.
  std::shared_ptr<platform::ViewController> select(std::int32_t row) {
    settings->didSelectRowAtIndexPath(*settings->tableView(), platform::IndexPath::forRow(row, 0));
    ui.run(1);
    return navigation->topController();
  }

  std::shared_ptr<SetupPlixDevice> record = makeRecord();
  std::shared_ptr<DeviceScreenContext> context = std::make_shared<DeviceScreenContext>();
  // The order of these members matters: the page needs the record and the context, and the
  // navigation needs the page.
  std::shared_ptr<SettingsDeviceViewController> settings =
      SettingsDeviceViewController::create(record, context);
  std::shared_ptr<VELUINavigationController> navigation = showInNavigation(settings);
};

TEST_F(SettingsDeviceTest, RowsShowTheDeviceRecord) {
  EXPECT_EQ(settings->title.get(), "Living Room");
  // The record's time format is -1, which is shown with the text of format 0. No language has been
  // set, so that row's detail is empty.
  EXPECT_THAT(rows(), ElementsAre("Name=Living Room", "Wi-Fi=Home", "Time zone=Berlin", "Language=",
                                  "Time format=" + timeFormatText(0), "General=Build 15339"));
}

TEST_F(SettingsDeviceTest, TheTimeFormatRowNeedsALaterBuild) {
  struct Case {
    std::string build;
    bool shows;
  };
  // The limit lies between 15338 and 15339. A build that is not a number counts as too old, so
  // "abc" hides the row, which leaves five of six.
  for (const auto& c :
       {Case{"15338", false}, Case{"15339", true}, Case{"abc", false}, Case{"20000", true}}) {
    record->setBuildVersion(c.build);
    EXPECT_EQ(settings->showTimeFormat(), c.shows) << c.build;
    settings->tableView()->reloadData();
    EXPECT_EQ(settings->tableView()->numberOfRowsInSection(0), c.shows ? 6 : 5);
  }
}

TEST_F(SettingsDeviceTest, EachRowOpensItsScreen) {
  EXPECT_NE(std::dynamic_pointer_cast<SettingsDeviceNameViewController>(select(0)), nullptr);
  navigation->popViewController(false);
  EXPECT_EQ(select(1)->title.get(), "wifi");
  navigation->popViewController(false);
  EXPECT_EQ(select(2)->title.get(), "time zone");
  navigation->popViewController(false);
  EXPECT_NE(std::dynamic_pointer_cast<SettingsLocaleViewController>(select(3)), nullptr);
  navigation->popViewController(false);
  EXPECT_EQ(select(4)->title.get(), "time format");
  navigation->popViewController(false);
  EXPECT_NE(std::dynamic_pointer_cast<SettingsGeneralViewController>(select(5)), nullptr);
  navigation->popViewController(false);

  // Without the time-format row the fifth row is the general page.
  record->setBuildVersion("15338");
  settings->tableView()->reloadData();
  EXPECT_NE(std::dynamic_pointer_cast<SettingsGeneralViewController>(select(4)), nullptr);
  EXPECT_FALSE(settings->tableView()->indexPathForSelectedRow().has_value());
}

// The record is changed while another screen covers the page, so title and rows have to be
// refreshed on return. Setting another device, by contrast, changes the title straight away.
TEST_F(SettingsDeviceTest, ReturningShowsChangesMadeMeanwhile) {
  select(5);
  record->setFriendlyName("Kitchen");
  record->setTimeFormat(2);
  navigation->popViewController(false);
  ui.run(1);
  EXPECT_EQ(settings->title.get(), "Kitchen");
  EXPECT_EQ(rows().front(), "Name=Kitchen");
  EXPECT_EQ(rows().at(4), "Time format=" + timeFormatText(2));

  settings->setDevice(device("Bedroom", "b"));
  EXPECT_EQ(settings->title.get(), "Bedroom");
}

// A name too long for its row is cut at its end beside the whole "Name".
TEST_F(SettingsDeviceTest, ALongNameIsCutAndItsLabelStaysWhole) {
  record->setFriendlyName(std::string(48, 'W'));
  settings->tableView()->reloadData();
  ui.run(1);
  // This asks the table itself, because only a cell that is laid out on screen has meaningful
  // frames.
  const auto cell = settings->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0));
  ASSERT_NE(cell, nullptr);
  const auto& label = *cell->textLabel();
  const auto& name = *cell->detailTextLabel();
  const platform::Size unbounded{1000, 44};
  // Offered 1000 points, a label reports the width its text really needs. "Name" must get at least
  // that much, while the 48 letters must get less, which means they are cut.
  EXPECT_GE(label.frame().width(), label.sizeThatFits(unbounded).width);
  EXPECT_LT(name.frame().width(), name.sizeThatFits(unbounded).width);
  EXPECT_GT(name.frame().minX(), label.frame().maxX());
  EXPECT_LE(name.frame().maxX(), cell->contentView()->bounds().maxX());
  EXPECT_EQ(name.lineBreakMode(), platform::LineBreakMode::TruncateTail);
}

TEST_F(SettingsDeviceTest, TheFeedbackButtonOpensTheDeviceFeedback) {
  const auto footer = settings->footerButtonView();
  ASSERT_NE(footer, nullptr);
  ui.run(1);
  driver.tap(*footer->feedbackButton());
  ui.run(1);
  const auto feedback =
      std::dynamic_pointer_cast<SettingsFeedbackViewController>(navigation->topController());
  ASSERT_NE(feedback, nullptr);
  EXPECT_EQ(feedback->device(), record);
}

TEST_F(SettingsDeviceTest, TheFooterButtonIsNarrowContentWideOrLessOnASmallPage) {
  // Both widths fit the smaller of 296 and the page width less 16: a page of 320 would allow 304
  // and is held at 296, one of 300 gives 284.
  for (const auto& [width, expected] : {std::pair{320.0f, 296.0f}, std::pair{300.0f, 284.0f}}) {
    const auto footer = platform::View::make<SettingsDeviceFooterButtonView>();
    footer->setFrame({0, 0, width, footer->sizeThatFits({width, 0}).height});
    footer->layoutIfNeeded();
    const auto button = footer->feedbackButton()->frame();
    EXPECT_EQ(button.size.width, expected) << width;
    EXPECT_EQ(button.origin.y, 20);
    EXPECT_EQ(button.midX(), width / 2);
    // The 20 points above the button are the only margin in the height; nothing is added below it.
    EXPECT_EQ(footer->frame().size.height, button.size.height + 20);
  }
}

// A scroll position reached in landscape may lie beyond what portrait allows. After turning back
// it has to be brought into range, or the first row would end up under the navigation bar.
TEST_F(SettingsDeviceTest, ATurnAndBackLeavesTheFirstRowBelowTheBar) {
  const auto& table = settings->tableView();
  // Converting to a null view gives window coordinates, the common ground for comparing a table
  // cell with the header.
  const auto windowRect = [](const platform::View& view) {
    return view.convertRectToView(view.bounds(), nullptr);
  };
  const auto expectFirstRowBelowTheBar = [&](const std::string& when) {
    ui.window->layoutIfNeeded();
    const auto name = table->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0));
    // A failed ASSERT inside a lambda leaves only the lambda, so the test goes on with its next
    // step.
    ASSERT_NE(name, nullptr) << when;
    EXPECT_GE(windowRect(*name).minY(), windowRect(*navigation->headerView()).maxY()) << when;
    EXPECT_LE(table->contentOffset().y, table->maximumContentOffset().y) << when;
  };
  driver.rotate(platform::InterfaceOrientation::LandscapeLeft);
  // The page is taller than the screen in landscape: one step of the mouse wheel scrolls it.
  ASSERT_GT(table->maximumContentOffset().y, 22);
  table->setContentOffset({0, 22});
  driver.rotate(platform::InterfaceOrientation::Portrait);
  expectFirstRowBelowTheBar("turned back with the page scrolled");

  // The same while the page still glides after a drag.
  driver.rotate(platform::InterfaceOrientation::LandscapeLeft);
  table->setContentOffset({0, 22});
  const auto middle = windowRect(*table);
  // A short upward drag from the table's middle leaves it gliding, so the next turn meets an
  // offset that is still changing.
  driver.pan({middle.midX(), middle.midY()}, {middle.midX(), middle.midY() - 10});
  ASSERT_TRUE(table->isDecelerating());
  driver.rotate(platform::InterfaceOrientation::Portrait);
  ui.run(5);  // the glide comes to rest
  expectFirstRowBelowTheBar("turned back while the page glides");
}

}  // namespace
