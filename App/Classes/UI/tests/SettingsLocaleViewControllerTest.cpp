/*
 * Tests the language screen, first its static rules for sorting, second lines and request fields,
 * then the screen itself against a simulated device. Creating the screen already starts the fetch
 * of the locales, so a test decides by when it pushes the screen whether the loading overlay is
 * seen. Choosing a row sends a change to the device, and the record takes the new locale after the
 * device has accepted it. The app's language is pinned to US English throughout, because row order
 * and second lines depend on it.
 */
#include "App/Classes/UI/SettingsLocaleViewController.h"

#include <gmock/gmock.h>

#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/tests/SimulatedDeviceScreensTest.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"

namespace {

using ::testing::ElementsAre;
using Fault = kbtest::SimulatedDevice::Fault;

// Reduces locales to their identifiers so that an order can be compared at a glance. A locale
// without an identifier becomes "?" instead of dropping out, which keeps the positions right.
std::vector<std::string> identifiers(const std::vector<PlixLocale>& locales) {
  std::vector<std::string> ids;
  for (const auto& locale : locales) ids.push_back(locale.identifier().value_or("?"));
  return ids;
}

TEST(SettingsLocaleRulesTest, NamesSortPlainlyAndTheSecondLineOnlyAddsWhatIsNew) {
  // Display names come from the environment's locale; without this the expected order would change
  // with the machine the test runs on.
  kbtest::ScopedLocaleEnvironment english("en_US", "en_US.UTF-8", "en_US.UTF-8");
  // By the names in the app's language: English (United States), French, German (Germany).
  const auto sorted = SettingsLocaleViewController::sortedLocales(
      {PlixLocale("de-DE", "x"), PlixLocale("fr", "x"), PlixLocale("en-US", "x")});
  EXPECT_THAT(identifiers(sorted), ElementsAre("en-US", "fr", "de-DE"));

  // The second line is the language's name in itself. For en-US that equals the name already shown
  // in the app's language, so it would add nothing and stays empty.
  EXPECT_EQ(SettingsLocaleViewController::subtitleForLocale(PlixLocale("de-DE", "x")),
            *PlixLocale("de-DE", "x").displayNameInNativeLocale());
  EXPECT_NE(SettingsLocaleViewController::subtitleForLocale(PlixLocale("de-DE", "x")), "");
  EXPECT_EQ(SettingsLocaleViewController::subtitleForLocale(PlixLocale("en-US", "x")), "");
  // Amharic gets no second line, whether it is given by its two-letter or its three-letter
  // language code.
  EXPECT_EQ(SettingsLocaleViewController::subtitleForLocale(PlixLocale("am-ET", "x")), "");
  EXPECT_EQ(SettingsLocaleViewController::subtitleForLocale(PlixLocale("amh", "x")), "");

  // A time format of 0 is sent as -1, the same as -1 itself, while 1 and 2 go through unchanged.
  for (const auto& [timeFormat, sent] : {std::pair{-1L, -1L}, {0L, -1L}, {1L, 1L}, {2L, 2L}}) {
    const auto fields =
        SettingsLocaleViewController::fieldsForLocale(PlixLocale("de-DE", "x"), timeFormat);
    EXPECT_EQ(fields.locale->identifier(), "de-DE");
    EXPECT_EQ(fields.timeFormat, sent) << timeFormat;
    // The name stays unset so that a change of language does not also carry a new name for the
    // device.
    EXPECT_FALSE(fields.friendlyName.has_value());
  }
}

class SettingsLocaleTest : public appscreenstest::SimulatedDeviceScreensTest {
 protected:
  void SetUp() override {
    SimulatedDeviceScreensTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Makes en-US the current locale. It sorts before de-DE, so in the screen tests row 0 is the
    // checked row and row 1 is the other choice.
    record->setLocale(PlixLocale("en-US", "English (US)"));
    navigation = showInNavigation(std::make_shared<platform::ViewController>());
  }

  // Runs for just 0.1 after the push, so the fetch may still be going on and the overlay showing.
  // Callers wait for what they need before they touch the rows.
  std::shared_ptr<SettingsLocaleViewController> open() {
    auto screen = SettingsLocaleViewController::create(record);
    navigation->pushViewController(screen, false);
    ui.run(0.1);
    return screen;
  }

  // The label of each row, with a mark on the checked one.
  static std::vector<std::string> rows(SettingsLocaleViewController& screen) {
    std::vector<std::string> shown;
    auto& table = *screen.tableView();
    for (std::int32_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
      const auto cell = screen.cellForRowAtIndexPath(table, platform::IndexPath::forRow(row, 0));
      // Reads the second line of the cell, not its main label. The checked en-US row has an empty
      // one and so comes out as "* " with nothing after it.
      shown.push_back((cell->accessoryView() ? "* " : "") + cell->detailTextLabel()->text());
    }
    return shown;
  }

  // A member and not a local of SetUp, so the pinned language lasts for the whole test, including
  // cells built late.
  kbtest::ScopedLocaleEnvironment english{"en_US", "en_US.UTF-8", "en_US.UTF-8"};
  std::shared_ptr<VELUINavigationController> navigation;
};

TEST_F(SettingsLocaleTest, AFetchThatEndsBeforeTheScreenShowsNeverShowsTheOverlay) {
  const auto screen = SettingsLocaleViewController::create(record);
  // The fetch runs to its end before the push, so by the time the screen appears there is nothing
  // left to show an overlay for.
  ASSERT_TRUE(runUntil([&] { return !screen->isFetching(); }));
  navigation->pushViewController(screen, false);
  ui.run(1);
  EXPECT_EQ(screen->loadingViewController(), nullptr);
  EXPECT_EQ(navigation->presentedViewController(), nullptr);
  EXPECT_EQ(screen->title.get(), "Language");
  // English (United States) before German (Germany); the device's locale is checked.
  EXPECT_THAT(rows(*screen),
              ElementsAre("* ", *PlixLocale("de-DE", "").displayNameInNativeLocale()));
}

TEST_F(SettingsLocaleTest, ChoosingAnotherLocaleSetsItWithTheTimeFormat) {
  record->setTimeFormat(2);
  const auto screen = open();
  // Here the screen was pushed with the fetch still running, so the overlay must be up; this is
  // the counterpart of the test above.
  EXPECT_NE(navigation->presentedViewController(), nullptr);
  ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() == nullptr; }));
  ASSERT_EQ(screen->locales()->size(), 2u);

  // The delegate method is called directly in place of a tap on row 1, the German one.
  screen->didSelectRowAtIndexPath(*screen->tableView(), platform::IndexPath::forRow(1, 0));
  EXPECT_TRUE(screen->isChanging());
  ASSERT_TRUE(runUntil([&] { return navigation->topController() != screen; }));
  // The change request also has a field for the name, so this checks that the device kept the one
  // it had.
  EXPECT_EQ(simulated->name(), "Living Room");
  EXPECT_EQ(record->locale()->identifier(), "de-DE");
  EXPECT_EQ(record->timeFormat(), 2);
  EXPECT_NE(std::find(simulated->requestedPaths().begin(), simulated->requestedPaths().end(),
                      "/setup/set_sorvik_info"),
            simulated->requestedPaths().end());
  EXPECT_FALSE(app->analyticsLog()->analyticEvents().empty());
}

TEST_F(SettingsLocaleTest, ChoosingTheCurrentLocaleLeavesWithoutAsking) {
  const auto screen = open();
  ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() == nullptr; }));
  // Counted after the fetch has finished, so any further path would have to come from choosing the
  // row.
  const auto asked = simulated->requestedPaths().size();
  screen->didSelectRowAtIndexPath(*screen->tableView(), platform::IndexPath::forRow(0, 0));
  ui.run(1);
  EXPECT_NE(navigation->topController(), screen);
  EXPECT_FALSE(screen->isChanging());
  EXPECT_EQ(simulated->requestedPaths().size(), asked);
}

TEST_F(SettingsLocaleTest, AFailedFetchOffersRetryAndAFailedChangeKeepsTheOldLocale) {
  // Injected before open(), because the fetch begins as soon as the screen is created.
  simulated->inject(Fault::kErrorStatus);
  const auto screen = open();
  // The request's own retries come first.
  ASSERT_TRUE(runUntil([&] { return !screen->isFetching(); }, 1));
  ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() == nullptr; }));
  EXPECT_THAT(alertTitles(), ElementsAre("The languages could not be loaded."));
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);

  simulated->clear(Fault::kErrorStatus);
  auto dialog = alerts().front();
  // Closes the dialog and then calls the retry handler by hand, the two things that pressing the
  // button would bring about. The fault is already cleared, so this second fetch can succeed.
  dialog->dismissWithCancelAction(false);
  screen->didTapRetry(*dialog);
  EXPECT_NE(screen->loadingViewController(), nullptr);
  ASSERT_TRUE(runUntil([&] { return screen->locales().has_value(); }));
  ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() == nullptr; }));

  simulated->inject(Fault::kErrorStatus);
  screen->didSelectRowAtIndexPath(*screen->tableView(), platform::IndexPath::forRow(1, 0));
  ASSERT_TRUE(runUntil([&] { return !screen->isChanging(); }, 1));
  ASSERT_TRUE(runUntil([&] { return navigation->presentedViewController() == nullptr; }));
  EXPECT_EQ(navigation->topController(), screen);
  // After the refused change the record and the check mark must both still be on row 0. The screen
  // also stays on top, so the user can choose again.
  EXPECT_EQ(record->locale()->identifier(), "en-US");
  EXPECT_EQ(alertTitles().back(), "The language could not be saved.");
  EXPECT_EQ(rows(*screen).front(), "* ");
}

}  // namespace
