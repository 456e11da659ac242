/*
 * Checks the set-up's country, name, Wi-Fi and network list screens, each pushed on the navigation
 * of an app that has already got the device's networks. The screens share one SetupSession: they
 * read their first values from it and write the user's choice back, so tests prepare the session
 * or the fake server's routes before the step that reads them. They then tap or type through the
 * driver and look at the top controller, the marks in the rows and the session. The country order
 * is tested apart, without a device, since it depends only on the locale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/BannerHeaderView.h"
#include "App/Classes/UI/DeviceNameView.h"
#include "App/Classes/UI/LoadingViewController.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceNameViewController.h"
#include "App/Classes/UI/SetupDeviceSelectCountryViewController.h"
#include "App/Classes/UI/SetupDeviceSelectNetworkViewController.h"
#include "App/Classes/UI/SetupDeviceWiFiView.h"
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "SetupScreensTestSupport.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"

namespace setupscreenstest {
namespace {

// Screens pushed on the set-up navigation over a session that holds the device's networks.
class SetupListsTest : public FakeDeviceScreenTest {
 protected:
  // reachNetworks has to come first: the session and the intro screen whose navigation is taken
  // here exist only after it. A fatal failure in SetUp keeps the test body from running, so tests
  // can use navigation without checking it.
  void SetUp() override {
    reachNetworks();
    session = factory->session;
    navigation = vel_navigationController(*top<SetupDeviceIntroViewController>());
    ASSERT_NE(navigation, nullptr);
  }
  // Pushes without animation and lets a second pass, so the screen has appeared and taken the
  // focus when the test goes on. The concrete type is handed back, which spares the caller a cast.
  template <class T>
  std::shared_ptr<T> push(std::shared_ptr<T> controller) {
    navigation->pushViewController(controller, false);
    run(1);
    return controller;
  }
  // The mark is the cell's accessory view. A null cell reads as not marked, so where a mark is
  // denied the row's presence is not shown by this alone.
  static bool checked(const std::shared_ptr<platform::TableViewCell>& cell) {
    return cell && cell->accessoryView() != nullptr;
  }
  // Scrolls the row to the middle and lets the table lay out, so that there is a cell to look at
  // or tap. This moves the list: a test of where the list stood by itself has to read its cell
  // before calling this.
  std::shared_ptr<platform::TableViewCell> cell(const SetupListViewController& list, int row) {
    list.tableView()->scrollToRowAtIndexPath(platform::IndexPath::forRow(row, 0),
                                             platform::TableViewScrollPosition::Middle, false);
    run(0);
    return list.tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(row, 0));
  }

  std::shared_ptr<SetupSession> session;
  std::shared_ptr<VELUINavigationController> navigation;
};

TEST(CountryList, OneRowPerNameInTheLanguagesOwnOrder) {
  // Both the names and their order come from the locale, so it is fixed to English for the
  // neighbours expected below.
  kbtest::ScopedLocaleEnvironment locale(nullptr, nullptr, "en_US.UTF-8");
  const auto all = plx_countryCodes();
  const auto codes =
      SetupDeviceSelectCountryViewController::sortedCountryCodes({all.begin(), all.end()});
  // An empty or very short list would let the loop below pass without checking much.
  ASSERT_GT(codes.size(), 100u);
  std::set<std::string> names;
  for (const auto& code : codes) {
    const auto name = SetupDeviceSelectCountryViewController::countryName(code);
    EXPECT_FALSE(name.empty()) << code;
    names.insert(name);
  }
  // The set drops repeated names, so equal sizes mean that no two codes show the same name.
  EXPECT_EQ(names.size(), codes.size());
  // Gives the row of a code; a code that is not in the list gives codes.size(), one past the last
  // row.
  const auto at = [&](const std::string& code) {
    return std::find(codes.begin(), codes.end(), code) - codes.begin();
  };
  // Accented letters sort with their base letter, not after "Z".
  const std::pair<const char*, const char*> neighbours[] = {
      {"AF", "AX"},  // Afghanistan, Åland Islands
      {"AX", "AL"},  // Åland Islands, Albania
      {"CW", "CY"},  // Curaçao, Cyprus
      {"RE", "RO"},  // Réunion, Romania
      {"ZM", "ZW"},  // Zambia, Zimbabwe: the last two
  };
  for (const auto& [before, after] : neighbours) {
    // The two must be direct neighbours: with "AF" in row n, "AX" has to be in row n + 1.
    EXPECT_EQ(at(before) + 1, at(after)) << before << " " << after;
  }
  EXPECT_EQ(codes.back(), "ZW");
  // A code whose name another code already took is left out; the first one stays.
  EXPECT_EQ(SetupDeviceSelectCountryViewController::sortedCountryCodes({"DE", "FR", "FR", "de"}),
            (std::vector<std::string>{"FR", "DE"}));
}

TEST_F(SetupListsTest, TheCountryTheDeviceHasGoesStraightToTheName) {
  const auto country = push(SetupDeviceSelectCountryViewController::create(session));
  const auto& codes = country->countryCodes();
  const auto us = static_cast<int>(std::find(codes.begin(), codes.end(), "US") - codes.begin());
  EXPECT_EQ(country->selectedCountryCode(), "US");
  // The accepted country is marked and in view.
  const auto usCell =
      country->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(us, 0));
  // Fetched from the table without the scrolling of cell(), so a cell here shows that the screen
  // itself brought the row into view.
  ASSERT_NE(usCell, nullptr);
  EXPECT_TRUE(checked(usCell));
  // Any row but the accepted one will do: row 0, or row 1 should the accepted country be the
  // first.
  EXPECT_FALSE(checked(cell(*country, us == 0 ? 1 : 0)));

  // The count is taken before the tap, as getting here may already have sent such requests. An
  // equal count afterwards means that choosing the country the device has sends nothing.
  const auto requests = requestsTo("/setup/set_sorvik_info");
  // The check of the other row has scrolled the list away, so cell() brings this one back before
  // the tap.
  driver.tap(*cell(*country, us));
  run(1);
  EXPECT_EQ(std::dynamic_pointer_cast<LoadingViewController>(topPresented()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<SetupDeviceNameViewController>(navigation->topController()),
            nullptr);
  EXPECT_EQ(requestsTo("/setup/set_sorvik_info"), requests);
}

TEST_F(SetupListsTest, WithoutACountryThePhonesOwnIsMarked) {
  kbtest::ScopedLocaleEnvironment locale(nullptr, nullptr, "fr_CA.UTF-8");
  // Cleared before the screen is made, so that it has to fall back on the phone's region: "fr_CA"
  // gives "CA".
  session->setCountryCode(std::nullopt);
  const auto country = push(SetupDeviceSelectCountryViewController::create(session));
  EXPECT_EQ(country->selectedCountryCode(), "CA");
  const auto& codes = country->countryCodes();
  const auto ca = static_cast<int>(std::find(codes.begin(), codes.end(), "CA") - codes.begin());
  const auto cell = country->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(ca, 0));
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(checked(cell));
  // In the middle of the list as the window shows it, under a banner measured for the list's
  // width (the list has the screen's size from the start, not only once it is laid out).
  const auto& table = *country->tableView();
  const auto list = table.convertRectToView(table.bounds(), nullptr);
  const auto row = cell->convertRectToView(cell->bounds(), nullptr);
  // One row of leeway either way: with rows 44 high and the list's middle at 400, the row's middle
  // may lie from 356 to 444.
  EXPECT_NEAR(row.midY(), list.midY(), row.height()) << row.description() << list.description();
  const auto& banner = *table.tableHeaderView();
  EXPECT_EQ(banner.frame().width(), list.width());
  // With no limit on the height, sizeThatFits gives what the text needs at this width. A banner
  // measured for another width would break its lines differently and could miss this height.
  EXPECT_EQ(banner.frame().height(),
            banner.sizeThatFits({list.width(), std::numeric_limits<float>::max()}).height);
}

// Turned, the country screen measures its banner's text for the new width (two lines in
// portrait, one in landscape), whichever way it was opened, and the rows start below it.
TEST_F(SetupListsTest, TheCountryBannerFitsTheWidthAfterATurn) {
  using platform::InterfaceOrientation;
  const std::pair<InterfaceOrientation, InterfaceOrientation> turns[] = {
      {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait},
      {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft},
  };
  for (const auto& [opened, turned] : turns) {
    // Turned before the screen is made, so that its banner is first measured for this width.
    // Popping to the root then removes the country screen of the pass before.
    driver.rotate(opened);
    navigation->popToRootViewController(false);
    const auto country = push(SetupDeviceSelectCountryViewController::create(session));
    const auto& table = *country->tableView();
    // The cast to a reference throws if the header is of another type, so no null check is needed.
    const auto& banner = dynamic_cast<const BannerHeaderView&>(*table.tableHeaderView());
    const float openedHeight = banner.frame().height();
    driver.rotate(turned);
    run(1);
    const float width = table.bounds().width();
    const float height = banner.sizeThatFits({width, std::numeric_limits<float>::max()}).height;
    // The two widths must need different heights, or a banner left at its old size would pass the
    // checks that follow.
    EXPECT_NE(height, openedHeight);
    EXPECT_EQ(banner.frame(), platform::Rect(0, 0, width, height));
    // The section starts exactly where the banner ends: a stale header height would leave a gap or
    // put rows under the banner.
    EXPECT_EQ(table.rectForSection(0).minY(), height);
    // All of its text shows.
    const auto text = banner.textView()->frame();
    EXPECT_GE(text.minY(), 0);
    EXPECT_LE(text.maxY(), height);
  }
}

TEST_F(SetupListsTest, AFailedCountryExplainsOnTheHotspotAndLeadsBackToItOff) {
  // The route is replaced before the tap, so the country is refused by the device while the link
  // itself stays up.
  server.route("POST", "/setup/set_sorvik_info", kbtest::TestHttpServer::Reply::text(500, ""));
  const auto country = push(SetupDeviceSelectCountryViewController::create(session));
  const auto& codes = country->countryCodes();
  const auto fr = static_cast<int>(std::find(codes.begin(), codes.end(), "FR") - codes.begin());
  driver.tap(*cell(*country, fr));
  // No time passes between the tap and this check: the loading page is there at once, which keeps
  // the user from choosing a second country meanwhile.
  EXPECT_NE(std::dynamic_pointer_cast<LoadingViewController>(topPresented()), nullptr);
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("SETUP_DEVICE_SET_COUNTRY_ERROR"));
  // The loading page is gone again, and the user is still on the country list to try another.
  EXPECT_EQ(topPresented(), ui.window->rootViewController());
  EXPECT_EQ(navigation->topController(), country);
  // The mark stays where it was.
  EXPECT_FALSE(checked(cell(*country, fr)));
  dismissAlerts();

  // The same tap off the hotspot takes the other way: the page about the lost connection instead
  // of an alert.
  setOnHotspot(false);
  driver.tap(*cell(*country, fr));
  ASSERT_TRUE(drive([&] {
    return std::dynamic_pointer_cast<LostHotspotConnectionViewController>(topPresented()) !=
           nullptr;
  }));
  EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(SetupListsTest, TheNameIsCheckedAndKeptInTheSession) {
  const auto name = push(SetupDeviceNameViewController::create(session));
  auto& field = *name->deviceNameView()->nameField();
  EXPECT_EQ(field.text(), "Living Room");

  // One more than is allowed; 24 is accepted further down.
  field.setText(std::string(25, 'n'));
  tap(SetupDeviceNameViewController::kNextButtonIdentifier);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("DEVICE_NAME_TOO_LONG_ERROR_TITLE"));
  dismissAlerts();
  EXPECT_EQ(navigation->topController(), name);
  // A refused name must leave the session as it was, without an updated name.
  EXPECT_EQ(session->updatedName(), std::nullopt);

  // The return key does what "next" does.
  field.setText("  " + std::string(24, 'n') + "  ");
  // Return goes to whatever has the focus, so the field must hold it, whether it gains it now or
  // never lost it.
  ASSERT_TRUE(field.becomeFirstResponder() || field.isFirstResponder());
  driver.typeText("\n");
  run(1);
  // The field held 28 characters, two spaces on either side of 24. They are cut before the length
  // is checked, or the name would have been refused as too long.
  EXPECT_EQ(session->updatedName(), std::string(24, 'n'));
  EXPECT_NE(std::dynamic_pointer_cast<SetupDeviceWiFiViewController>(navigation->topController()),
            nullptr);
}

TEST_F(SetupListsTest, KeysDoNotReachTheNameBehindTheNoNameAlert) {
  const auto name = push(SetupDeviceNameViewController::create(session));
  auto& field = *name->deviceNameView()->nameField();
  ASSERT_TRUE(field.isFirstResponder());
  // One press per byte of the text, which for "Living Room" is also one per character: 11.
  ASSERT_TRUE(driver.deleteBackward(static_cast<int>(field.text().size())));
  ASSERT_EQ(field.text(), "");
  tap(SetupDeviceNameViewController::kNextButtonIdentifier);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("DEVICE_NAME_NO_NAME_ERROR_TITLE"));

  // The results of these calls are left aside; what counts is that the field, the top screen and
  // the session are unchanged afterwards. Return is among the keys because it would otherwise act
  // as "next".
  driver.typeText("Den");
  driver.typeText("\n");
  driver.deleteBackward();
  run(1);
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(navigation->topController(), name);
  EXPECT_EQ(session->updatedName(), std::nullopt);

  dismissAlerts();
  // No tap comes before this: the field must have the focus again as soon as the alert is gone.
  EXPECT_TRUE(driver.typeText("Den"));
  EXPECT_EQ(field.text(), "Den");
}

TEST_F(SetupListsTest, KeysDoNotReachTheNameBehindTheLostHotspotPage) {
  const auto name = push(SetupDeviceNameViewController::create(session));
  auto& field = *name->deviceNameView()->nameField();
  ASSERT_TRUE(field.isFirstResponder());
  setOnHotspot(false);
  ASSERT_TRUE(LostHotspotConnectionViewController::presentInViewController(navigation, session));
  // While the page comes up, and once it is up.
  for (const double wait : {0.05, 1.0}) {
    // The first pass types 0.05 seconds into the presentation, the second a whole second later,
    // when the page is up.
    run(wait);
    driver.typeText(" Den");
    driver.typeText("\n");
  }
  run(1);
  const auto page = std::dynamic_pointer_cast<LostHotspotConnectionViewController>(topPresented());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(field.text(), "Living Room");
  EXPECT_EQ(navigation->topController(), name);
  EXPECT_EQ(session->updatedName(), std::nullopt);

  // Back on the hotspot, the page goes.
  setOnHotspot(true);
  // Two seconds leave room for both the delay and the page's way out.
  page->dismissWithDelay();
  run(2);
  EXPECT_EQ(topPresented(), ui.window->rootViewController());
  EXPECT_TRUE(driver.typeText(" Den"));
  EXPECT_EQ(field.text(), "Living Room Den");
}

// Return pressed twice on the name, or next tapped twice, leads to one Wi-Fi form: Back from it
// comes to the name.
TEST_F(SetupListsTest, APressRepeatedOnTheNameLeadsToOneWiFiForm) {
  // Both ways of going on, each with a short and a longer gap in seconds, so that the second press
  // comes at different moments of the push.
  const struct {
    bool byKey;
    double gap;
  } cases[] = {{true, 0.05}, {true, 0.25}, {false, 0.08}, {false, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.byKey ? "Return" : "next") << " after " << c.gap);
    const auto name = push(SetupDeviceNameViewController::create(session));
    // Counted with the name on top, so below + 1 means a single form above it: from 2 the stack
    // must grow to 3, and a form pushed twice would make it 4.
    const auto below = navigation->viewControllers().size();
    ASSERT_TRUE(name->deviceNameView()->nameField()->isFirstResponder());
    const auto next = driver.findByIdentifier(SetupDeviceNameViewController::kNextButtonIdentifier);
    ASSERT_NE(next, nullptr);
    // Where it is as the first press comes: the second lands there too.
    const auto at = next->transformToScreen().apply(
        platform::Point{next->bounds().midX(), next->bounds().midY()});
    const auto press = [&] {
      if (c.byKey) {
        driver.typeText("\n");
      } else {
        driver.tap(at);
      }
    };
    press();
    driver.wait(c.gap);
    press();
    run(1);
    EXPECT_EQ(navigation->viewControllers().size(), below + 1);
    EXPECT_NE(std::dynamic_pointer_cast<SetupDeviceWiFiViewController>(navigation->topController()),
              nullptr);
    // Back once must show the name. A second form lying underneath would show here instead.
    navigation->popViewController(true);
    run(1);
    EXPECT_EQ(navigation->topController(), name);
    // Takes the name off as well, so that the next case starts from the same stack.
    navigation->popViewController(false);
    run(1);
  }
}

TEST_F(SetupListsTest, AnUnchangedNameIsKeptToo) {
  push(SetupDeviceNameViewController::create(session));
  tap(SetupDeviceNameViewController::kNextButtonIdentifier);
  // Going on without an edit still stores the name; the session must not be left without one.
  EXPECT_EQ(session->updatedName(), "Living Room");
}

TEST_F(SetupListsTest, TheNetworkListWaitsForTheScanBehindTheLoadingPage) {
  // With no networks in the session the list has nothing to show and must ask the device by
  // itself.
  session->setWifiNetworks(std::nullopt);
  auto slow = kbtest::TestHttpServer::Reply::text(
      200, R"([{"ssid": "Home", "wpa_auth": 7}, {"ssid": "Home", "wpa_auth": 7}])",
      "application/json");
  // Holds the answer back, so that the loading state can be looked at before it ends.
  slow.delayMs = 300;
  server.route("GET", "/setup/scan_results", slow);
  const auto list = push(SetupDeviceSelectNetworkViewController::create(session));
  EXPECT_TRUE(list->isLoading());
  EXPECT_NE(std::dynamic_pointer_cast<LoadingViewController>(topPresented()), nullptr);
  // No rows at all, not even the other network's, until the scan answers.
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(drive([&] { return !list->isLoading(); }));
  run(1);
  EXPECT_EQ(topPresented(), ui.window->rootViewController());
  // Two scanned networks and the row for another network, which comes last.
  ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 3);

  // Of two networks of the same name, the chosen one alone carries the mark.
  session->setSelectedWiFiNetwork((*session->wifiNetworks())[1]);
  // The rows were built before the choice was made, so they have to be built again to show the
  // mark.
  list->tableView()->reloadData();
  run(0);
  EXPECT_FALSE(checked(cell(*list, 0)));
  // Both rows read "Home", so a comparison by name would mark row 0 as well.
  EXPECT_TRUE(checked(cell(*list, 1)));
  EXPECT_FALSE(checked(cell(*list, 2)));
}

// A device sees "Home" open at one access point and secured at another. The one chosen alone
// carries the mark when the list opens again, and after Scan again (which lists it first now)
// too, as the session keeps that one chosen.
TEST_F(SetupListsTest, OnlyTheChosenOfTwoNetworksOfOneNameCarriesTheMark) {
  const auto scanAnswers = [&](const char* scan) {
    server.route("GET", "/setup/scan_results",
                 kbtest::TestHttpServer::Reply::text(200, scan, "application/json"));
  };
  // Gives null if the tap led anywhere else, so callers check the result before using it.
  const auto openList = [&] {
    tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
    return std::dynamic_pointer_cast<SetupDeviceSelectNetworkViewController>(
        navigation->topController());
  };
  // A fatal check inside a lambda leaves only the lambda, not the test. Callers therefore wrap the
  // call in ASSERT_NO_FATAL_FAILURE, which stops the test too.
  const auto scanAgain = [&](const SetupDeviceSelectNetworkViewController& list) {
    tap(SetupDeviceSelectNetworkViewController::kReScanButtonIdentifier);
    ASSERT_TRUE(drive([&] { return !list.isLoading(); }));
    run(1);
  };
  // One entry per row from the top, with the row for another network as the last. Each look
  // scrolls the list to that row.
  const auto marks = [&](const SetupListViewController& list) {
    std::vector<bool> rows;
    for (int row = 0; row < list.tableView()->numberOfRowsInSection(0); ++row)
      rows.push_back(checked(cell(list, row)));
    return rows;
  };
  // The session still holds the networks from SetUp, so the list shows these two only after
  // scanning again.
  scanAnswers(R"([{"ssid": "Home", "bssid": "10:00:00:00:00:01", "wpa_auth": 1},
                  {"ssid": "Home", "bssid": "10:00:00:00:00:02", "wpa_auth": 7}])");
  const auto form = push(SetupDeviceWiFiViewController::create(session));
  auto list = openList();
  ASSERT_NE(list, nullptr);
  ASSERT_NO_FATAL_FAILURE(scanAgain(*list));
  ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 3);
  driver.tap(*cell(*list, 1));
  run(1);
  ASSERT_EQ(navigation->topController(), form);

  list = openList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(marks(*list), (std::vector<bool>{false, true, false}));
  // The same two access points in reverse order. The mark has to move from row 1 to row 0 with its
  // network; one kept by row or by name alone would end up wrong.
  scanAnswers(R"([{"ssid": "Home", "bssid": "10:00:00:00:00:02", "wpa_auth": 7},
                  {"ssid": "Home", "bssid": "10:00:00:00:00:01", "wpa_auth": 1}])");
  ASSERT_NO_FATAL_FAILURE(scanAgain(*list));
  EXPECT_EQ(marks(*list), (std::vector<bool>{true, false, false}));
  ASSERT_NE(session->selectedWiFiNetwork(), nullptr);
  // The marks only show a row, so the address and the security are checked too: the session must
  // still hold the secured access point.
  EXPECT_EQ(session->selectedWiFiNetwork()->address(), "10:00:00:00:00:02");
  EXPECT_EQ(session->selectedWiFiNetwork()->authType(), WPAAuthWPA2_PSK);
}

TEST_F(SetupListsTest, AnOtherNetworkKeepsWhatWasTypedUntilAScannedOneIsChosen) {
  const auto form = push(SetupDeviceWiFiViewController::create(session));
  tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
  tapText(AppLocalizedString("SETUP_OTHER_NETWORK"));
  ASSERT_EQ(navigation->topController(), form);
  // Kept to compare the object itself later. Choosing the row for another network has put one into
  // the session that is flagged to be scanned for by name, its security not known yet.
  const auto typedIn = session->selectedWiFiNetwork();
  ASSERT_TRUE(typedIn && typedIn->scanSSID());
  EXPECT_EQ(typedIn->authType(), WPAAuthUnknown);
  ASSERT_TRUE(driver.typeText("Attic"));
  // Set straight on the session's network, as a second thing besides the name that must not be
  // lost.
  typedIn->setAuthType(WPAAuthWPA2_PSK);

  tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
  tapText(AppLocalizedString("SETUP_OTHER_NETWORK"));
  // The same object, not just an equal one: choosing the row again must not start over with an
  // empty network.
  EXPECT_EQ(session->selectedWiFiNetwork(), typedIn);
  EXPECT_EQ(form->wifiView()->otherNetworkSSIDField()->text(), "Attic");
  EXPECT_FALSE(form->wifiView()->otherNetworkSSIDField()->isHidden());

  tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
  tapText("Cafe");
  EXPECT_EQ(session->selectedWiFiNetwork()->ssid(), "Cafe");
  // A scanned network replaces the typed one, and with it the name field and the button for the
  // security go from the form.
  EXPECT_FALSE(session->selectedWiFiNetwork()->scanSSID());
  EXPECT_TRUE(form->wifiView()->otherNetworkSSIDField()->isHidden());
  EXPECT_TRUE(form->wifiView()->otherNetworkSelectAuthTypeButton()->isHidden());
}

// What is typed as another network's name stays while its security is chosen.
TEST_F(SetupListsTest, TheTypedNameOfAnotherNetworkOutlastsChoosingItsSecurity) {
  const auto form = push(SetupDeviceWiFiViewController::create(session));
  tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
  tapText(AppLocalizedString("SETUP_OTHER_NETWORK"));
  ASSERT_EQ(navigation->topController(), form);
  const auto field = form->wifiView()->otherNetworkSSIDField();
  // The typing below goes to the focused field, so the form must have given it the focus on its
  // own.
  ASSERT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(driver.typeText("Cellar"));
  tap(SetupDeviceWiFiView::kSelectAuthTypeIdentifier);
  tapText("WPA2");
  ASSERT_EQ(navigation->topController(), form);
  EXPECT_EQ(field->text(), "Cellar");
  // The name must have reached the session's network too, not only have stayed visible in the
  // field.
  EXPECT_EQ(session->selectedWiFiNetwork()->ssid(), "Cellar");
}

TEST_F(SetupListsTest, AFailedScanOffersRetryOrGoesBackWithoutANetwork) {
  // Something is chosen beforehand, so that finding nothing chosen at the end is the work of the
  // cancelled scan.
  session->setSelectedWiFiNetwork((*session->wifiNetworks())[0]);
  const auto form = push(SetupDeviceWiFiViewController::create(session));
  // From here on the scan fails each time, so trying again leads to a second alert.
  server.route("GET", "/setup/scan_results", kbtest::TestHttpServer::Reply::text(500, ""));
  tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
  const auto list = std::dynamic_pointer_cast<SetupDeviceSelectNetworkViewController>(
      navigation->topController());
  ASSERT_NE(list, nullptr);
  tap(SetupDeviceSelectNetworkViewController::kReScanButtonIdentifier);
  EXPECT_TRUE(list->isLoading());
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  run(1);
  EXPECT_EQ(shownAlert()->title(), AppLocalizedString("SETTINGS_NETWORK_SCAN_ERROR_TITLE"));
  EXPECT_FALSE(list->isLoading());
  // The list still shows what the session holds.
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 3);

  tap(VELAlertView::kTryAgainButtonAutomationIdentifier);
  // The list loads again as soon as the button is tapped; the wait below is then for the alert of
  // the second failure.
  EXPECT_TRUE(list->isLoading());
  ASSERT_TRUE(drive([&] { return shownAlert() != nullptr; }));
  run(1);
  tap(VELModalView::kCancelButtonAutomationIdentifier);
  // Cancelling does two things: it drops the network chosen before and leads back from the list to
  // the form.
  EXPECT_EQ(session->selectedWiFiNetwork(), nullptr);
  EXPECT_EQ(navigation->topController(), form);
}

}  // namespace
}  // namespace setupscreenstest
