/*
 * Drives the Wi-Fi password form of device set-up through taps, typing and turns of the screen,
 * against a scripted device on a loopback address. The fixture first brings the app to the point
 * where the session has the device's networks, then pushes a new form on the navigation controller
 * for each situation. A test acts through the driver or the form's own fields and reads the
 * outcome from the dialog, the presented progress screen and the shared session. Each attempt that
 * gets as far as the progress screen is dismissed again, because the session keeps the attempt
 * running until then. The last test lays the form's view out alone, with no session behind it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/LostHotspotConnectionViewController.h"
#include "App/Classes/UI/SetupDeviceFinishViewController.h"
#include "App/Classes/UI/SetupDeviceIntroViewController.h"
#include "App/Classes/UI/SetupDeviceSelectNetworkAuthenticationViewController.h"
#include "App/Classes/UI/SetupDeviceSelectNetworkViewController.h"
#include "App/Classes/UI/SetupDeviceWiFiView.h"
#include "App/Classes/UI/SetupDeviceWiFiViewController.h"
#include "SetupScreensTestSupport.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Keyboard.h"

namespace setupscreenstest {
namespace {

// Compares sizes first, so images of different size are unequal and the pixel loops never read
// outside either one. The match is exact, with no tolerance for a slightly different shade.
bool samePixels(const platform::Image& a, const platform::Image& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return false;
  return true;
}

// The width in pixels of the dark marks (text) the screen shows inside the view.
int inkWidth(platform::UiDriver& driver, const platform::View& view) {
  // Renders a fresh frame, so the result shows the field as it is drawn now and not its layout
  // values.
  const auto frame = driver.renderFrame();
  const auto area = view.convertRectToView(view.bounds(), nullptr);
  // View coordinates are in points and the frame is in pixels. At scale 2, an area from x 20 to
  // 100 is searched from pixel 40 up to 199.
  const float scale = driver.screen()->scale();
  // Both ends start outside the frame, so the first dark pixel sets them both. If nothing dark is
  // found they stay there, and the result is minus the frame's width rather than 0.
  int left = frame->pixelWidth();
  int right = -1;
  for (int y = static_cast<int>(area.minY() * scale); y < static_cast<int>(area.maxY() * scale);
       ++y) {
    for (int x = static_cast<int>(area.minX() * scale); x < static_cast<int>(area.maxX() * scale);
         ++x) {
      const auto pixel = frame->pixelAt(x, y);
      // A pixel counts as ink only when all three channels are below 64, which leaves out lighter
      // greys and saturated colours.
      if (pixel.red < 64 && pixel.green < 64 && pixel.blue < 64) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  // Both ends are inside the mark, hence the 1: ink from pixel 10 to pixel 12 is 3 wide.
  return right - left + 1;
}

// The keyboard covers the screen (a touch keyboard) or nothing (the desktop's) while it lives.
struct KeyboardCovers {
  explicit KeyboardCovers(bool covers) { platform::Keyboard::setCoversScreen(covers); }
  // Goes back to true whatever was set before, so these must not be nested. The setting is global,
  // and this also resets it when a failed assertion leaves the test early.
  ~KeyboardCovers() { platform::Keyboard::setCoversScreen(true); }
};

constexpr auto kLandscape = platform::InterfaceOrientation::LandscapeLeft;
constexpr auto kPortrait = platform::InterfaceOrientation::Portrait;

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Shared ground for the form's tests. The session and navigation controller stay the same for a
// whole test, while the form is replaced by each showForm call.
class WiFiFormTest : public FakeDeviceScreenTest {
 protected:
  explicit WiFiFormTest(platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : FakeDeviceScreenTest(profile) {}
  void SetUp() override {
    // Has to come first: the session and the intro screen read below are those of the launched
    // app.
    reachNetworks();
    session = factory->session;
    navigation = vel_navigationController(*top<SetupDeviceIntroViewController>());
    ASSERT_NE(navigation, nullptr);
  }

  // A new form for the network (none: nothing chosen).
  void showForm(std::shared_ptr<WiFiNetwork> network) {
    // Removes the form of an earlier call, so a loop over cases always pushes onto the intro
    // screen and forms don't pile up.
    navigation->popToRootViewController(false);
    // The choice is made before the form is created, so the form opens with this network already
    // selected.
    session->setSelectedWiFiNetwork(std::move(network));
    form = SetupDeviceWiFiViewController::create(session);
    navigation->pushViewController(form, false);
    run(1);
  }
  static std::shared_ptr<WiFiNetwork> network(long authType, bool typedIn = false,
                                              std::optional<std::string> ssid = "Home") {
    auto result = std::make_shared<WiFiNetwork>();
    result->setAuthType(authType);
    result->setScanSSID(typedIn);
    result->setSsid(std::move(ssid));
    return result;
  }
  // Looks the view up through the current form at each call. A reference taken from it belongs to
  // that form and must be fetched again after the next showForm.
  SetupDeviceWiFiView& view() { return *form->wifiView(); }
  // A shown password keeps the size of its text through turns of the screen, and while it is
  // edited its clear button too. The keyboard covers nothing, as the desktop's, so the field
  // stays in view.
  void turnWithAShownPassword() {
    // Has to live until the end of the method, since the setting matters for every turn and tap
    // below.
    const KeyboardCovers keyboard(false);
    showForm(network(WPAAuthWPA2_PSK));
    const auto& field = *view().passwordField();
    ASSERT_TRUE(driver.typeText("open sesame"));
    tap(SetupDeviceWiFiView::kShowPasswordIdentifier);
    ASSERT_FALSE(field.isSecureTextEntry());
    // Taken before any turn. Landscape and the portrait after it must both give this same width,
    // so a size that changes on the way there or back is caught.
    const int shown = inkWidth(driver, field);
    for (const auto turn : {kLandscape, kPortrait}) {
      driver.rotate(turn);
      EXPECT_EQ(inkWidth(driver, field), shown);
    }
    driver.tap(field);
    ASSERT_TRUE(field.isEditing());
    // A second measure is needed because the clear button that comes with editing may add ink of
    // its own to that of the text.
    const int edited = inkWidth(driver, field);
    driver.rotate(kLandscape);
    EXPECT_EQ(inkWidth(driver, field), edited);
    // The clear button is found as the first subview that isn't hidden. Its frame must then be the
    // one the field works out for its present, turned bounds.
    const auto clear = std::find_if(field.subviews().begin(), field.subviews().end(),
                                    [](const auto& subview) { return !subview->isHidden(); });
    ASSERT_NE(clear, field.subviews().end()) << "no clear button";
    EXPECT_EQ((*clear)->frame(), field.clearButtonRectForBounds(field.bounds()));
  }
  // What a tap on the set-up button led to: the dialog's title, or "set up" when the progress
  // screen came (it is then closed again, which cancels the attempt).
  std::string setUp(const std::string& password, const std::string& typedSSID = "") {
    // Both fields are overwritten on each call, even hidden ones. Leaving out typedSSID therefore
    // empties the name field, which is how the missing-name cases are made.
    view().passwordField()->setText(password);
    view().otherNetworkSSIDField()->setText(typedSSID);
    tap(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
    // A refusal shows as a dialog. It is dismissed before returning, so that the same form can be
    // tried again with other input.
    if (const auto alert = shownAlert()) {
      const auto title = alert->title();
      dismissAlerts();
      return title;
    }
    const auto progress =
        std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented());
    if (!progress) return "nothing";
    // The session must be busy while the progress screen is up and idle once it is dismissed.
    // Without the dismissal the next case would start in the middle of this attempt.
    EXPECT_TRUE(session->isSettingUpDevice());
    progress->dismissWithCompletion({});
    run(1);
    EXPECT_FALSE(session->isSettingUpDevice());
    return "set up";
  }

  std::shared_ptr<SetupSession> session;
  std::shared_ptr<VELUINavigationController> navigation;
  std::shared_ptr<SetupDeviceWiFiViewController> form;
};

TEST_F(WiFiFormTest, PasswordsFollowTheRulesOfTheSecurityType) {
  const std::string tooShortWEP = AppLocalizedString("SETUP_WIFI_WEP_PASSWORD_TOO_SHORT_ERROR");
  const std::string tooShortWPA = AppLocalizedString("SETUP_WIFI_WPA_PASSWORD_TOO_SHORT_ERROR");
  const std::string tooLong = AppLocalizedString("SETUP_WIFI_PASSWORD_TOO_LONG_ERROR");
  const std::string threeBytes = "\xE2\x82\xAC";  // one UTF-16 unit, three UTF-8 bytes
  struct Case {
    const char* name;
    long authType;
    std::string password;
    std::string outcome;
  };
  // Each limit is tried on both sides. The upper one is no plain count of bytes or of characters:
  // 64 ASCII letters pass and 65 fail, yet 39 three-byte characters pass with 117 bytes, and 40
  // fail with 120 bytes although they are fewer than 64 characters.
  const Case cases[] = {
      {"WEP of 4", WPAAuthNoneWEP, "abcd", tooShortWEP},
      {"WEP of 5", WPAAuthNoneWEP, "abcde", "set up"},
      {"WPA of 7", WPAAuthWPA_PSK, "abcdefg", tooShortWPA},
      {"WPA2 of 7", WPAAuthWPA2_PSK, "abcdefg", tooShortWPA},
      {"WPA2 of 8", WPAAuthWPA2_PSK, "abcdefgh", "set up"},
      {"64 ASCII", WPAAuthWPA2_PSK, std::string(64, 'a'), "set up"},
      {"65 ASCII", WPAAuthWPA2_PSK, std::string(65, 'a'), tooLong},
      {"39 three-byte characters (117 bytes)", WPAAuthWPA2_PSK, repeated(threeBytes, 39), "set up"},
      {"40 three-byte characters (120 bytes)", WPAAuthWPA2_PSK, repeated(threeBytes, 40), tooLong},
      {"no minimum for an unknown type", WPAAuthUnknown, "a", "set up"},
      {"an open network checks the hidden field too", WPAAuthNoneOpen, std::string(65, 'a'),
       tooLong},
      {"an open network", WPAAuthNoneOpen, "left over", "set up"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a network of its own, so a password stored by an earlier case can't satisfy
    // the checks below.
    const auto chosen = network(c.authType);
    showForm(chosen);
    EXPECT_EQ(setUp(c.password), c.outcome);
    if (c.outcome != "set up") continue;
    // Only an open network is sent without an encrypted password.
    EXPECT_EQ(chosen->passwordIsBase64(), c.authType != WPAAuthNoneOpen);
    // For a protected network, what is stored must not be the plain text. For the open one it
    // means that "left over" in the hidden field was not taken as its password.
    EXPECT_NE(chosen->password(), c.password);
  }
}

TEST_F(WiFiFormTest, ANetworkTypedInNeedsItsNameBeforeItsSecurityType) {
  // With neither a name nor a known security type, the form asks for these two and keeps the
  // password field hidden.
  showForm(network(WPAAuthUnknown, true, std::nullopt));
  EXPECT_FALSE(view().otherNetworkSSIDField()->isHidden());
  EXPECT_FALSE(view().otherNetworkSelectAuthTypeButton()->isHidden());
  EXPECT_TRUE(view().passwordField()->isHidden());
  EXPECT_EQ(view().selectNetworkButton()->label()->text(),
            AppLocalizedString("SETUP_WIFI_OTHER_NETWORK"));
  EXPECT_EQ(view().otherNetworkSelectAuthTypeButton()->label()->text(),
            AppLocalizedString("SETUP_WIFI_CHOOSE_AUTH_TYPE_BUTTON"));
  // Name and type are both missing here, and the name is complained about first. With "Attic"
  // filled in, the next call gets as far as the missing type.
  EXPECT_EQ(setUp(""), AppLocalizedString("SETUP_WIFI_NO_SSID_ERROR"));
  EXPECT_EQ(setUp("", "Attic"), AppLocalizedString("SETUP_WIFI_NO_AUTH_TYPE_ERROR"));

  // The SSID check comes first even with a security type.
  showForm(network(WPAAuthWPA2_PSK, true, std::nullopt));
  EXPECT_EQ(setUp("abcdefgh"), AppLocalizedString("SETUP_WIFI_NO_SSID_ERROR"));

  const auto open = network(WPAAuthNoneOpen, true, std::nullopt);
  showForm(open);
  EXPECT_EQ(view().otherNetworkSelectAuthTypeButton()->label()->text(),
            AppLocalizedString("SETUP_WIFI_NO_SECURITY"));
  EXPECT_EQ(setUp("", "Attic"), "set up");
  // The network began without a name, so this one can only have come from the form's field when
  // set-up was pressed.
  EXPECT_EQ(open->ssid(), "Attic");
}

// Follows one network object through the list and back: picking a row changes the type on that
// object, returns to the same form and renames the button that opened the list.
TEST_F(WiFiFormTest, TheSecurityTypeListSetsTheTypeOfTheNetworkTypedIn) {
  const auto typedIn = network(WPAAuthUnknown, true, "Attic");
  showForm(typedIn);
  tap(SetupDeviceWiFiView::kSelectAuthTypeIdentifier);
  const auto list = std::dynamic_pointer_cast<SetupDeviceSelectNetworkAuthenticationViewController>(
      navigation->topController());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
  tapText(AppLocalizedString("WIFI_AUTH_TYPE_WEP"));
  EXPECT_EQ(navigation->topController(), form);
  EXPECT_EQ(typedIn->authType(), WPAAuthNoneWEP);
  EXPECT_EQ(view().otherNetworkSelectAuthTypeButton()->label()->text(),
            AppLocalizedString("WIFI_AUTH_TYPE_WEP"));
  // Both groups show and a name is there: the password takes the focus.
  EXPECT_FALSE(view().passwordField()->isHidden());
  EXPECT_TRUE(view().passwordField()->isFirstResponder());

  tap(SetupDeviceWiFiView::kSelectAuthTypeIdentifier);
  const auto again =
      std::dynamic_pointer_cast<SetupDeviceSelectNetworkAuthenticationViewController>(
          navigation->topController());
  ASSERT_NE(again, nullptr);
  // On the second visit the list must mark the current type. WEP is row 1, so that row has an
  // accessory view and row 0 has none.
  const auto checked = again->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(1, 0));
  ASSERT_NE(checked, nullptr);
  EXPECT_NE(checked->accessoryView(), nullptr);
  EXPECT_EQ(
      again->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0))->accessoryView(),
      nullptr);
}

// A password belongs to the network it was typed for: choosing another network empties the
// field, choosing the same one again keeps what was typed.
TEST_F(WiFiFormTest, APasswordStaysWithTheNetworkItWasTypedFor) {
  // Both networks have the same security type, so when the password is emptied between them it is
  // due to the change of network and not to a change of type.
  session->setWifiNetworks(std::vector{network(WPAAuthWPA2_PSK, false, "Home"),
                                       network(WPAAuthWPA2_PSK, false, "Work")});
  showForm(nullptr);
  const auto choose = [&](const std::string& row) {
    tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
    tapText(row);
    EXPECT_EQ(navigation->topController(), form);
  };
  const auto typePassword = [&](const std::string& password) {
    // The driver types into whatever has the focus. This makes sure that the form itself moved it
    // to the password field after the choice, without a tap.
    ASSERT_TRUE(view().passwordField()->isFirstResponder());
    ASSERT_TRUE(driver.typeText(password));
  };
  const auto& password = *view().passwordField();
  const std::string other = AppLocalizedString("SETUP_OTHER_NETWORK");

  choose(other);
  // Typed with no tap before it, so it also relies on the name field having the focus once a
  // network is to be typed in.
  ASSERT_TRUE(driver.typeText("Cellar"));
  tap(SetupDeviceWiFiView::kSelectAuthTypeIdentifier);
  tapText(AppLocalizedString("WIFI_AUTH_TYPE_WPA2"));
  typePassword("downstairs");
  // Choosing the row for a typed-in network a second time counts as the same network, so
  // "downstairs" stays. Going on to "Home" then empties the field.
  choose(other);
  EXPECT_EQ(password.text(), "downstairs");
  choose("Home");
  EXPECT_EQ(password.text(), "");

  typePassword("open sesame");
  choose("Home");
  EXPECT_EQ(password.text(), "open sesame");
  choose("Work");
  EXPECT_EQ(password.text(), "");

  typePassword("at work");
  // Leaving a listed network for a typed-in one is a change too, so "at work" must not carry over.
  choose(other);
  EXPECT_EQ(password.text(), "");
}

// "Scan again" keeps the chosen network where the new scan still finds it, and a password typed
// before shows back selected: the next key replaces it instead of adding to it unseen behind the
// bullets. A network the new scan no longer finds is chosen no more, and one typed in by hand
// owes nothing to the scan.
TEST_F(WiFiFormTest, ScanningAgainKeepsTheChosenNetworkAndThePasswordTypedForIt) {
  const std::string homeAndCafe =
      R"([{"ssid": "Home", "wpa_auth": 7}, {"ssid": "Cafe", "wpa_auth": 1}])";
  const std::string cafeOnly = R"([{"ssid": "Cafe", "wpa_auth": 1}])";
  const std::string other = AppLocalizedString("SETUP_OTHER_NETWORK");
  // A failed ASSERT inside a lambda ends only the lambda. The callers wrap it in
  // ASSERT_NO_FATAL_FAILURE so that the test stops as well.
  const auto choose = [&](const std::string& row) {
    tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
    tapText(row);
    ASSERT_EQ(navigation->topController(), form);
  };
  // Back on the form after the list scanned again and found what the scan gives.
  const auto scanAgain = [&](const std::string& scan) {
    tap(SetupDeviceWiFiView::kSelectNetworkIdentifier);
    const auto list = std::dynamic_pointer_cast<SetupDeviceSelectNetworkViewController>(
        navigation->topController());
    ASSERT_NE(list, nullptr);
    // The new reply has to be in place before the button is tapped, or the device could answer the
    // scan with the old list.
    server.route("GET", "/setup/scan_results",
                 kbtest::TestHttpServer::Reply::text(200, scan, "application/json"));
    tap(SetupDeviceSelectNetworkViewController::kReScanButtonIdentifier);
    // The device answers on its own thread, so the clock is moved in steps until the list has
    // finished loading.
    ASSERT_TRUE(drive([&] { return !list->isLoading(); }));
    run(1);
    // Goes back without picking a row, so whatever the form shows next follows from the scan and
    // not from a new choice.
    navigation->popViewController(true);
    run(1);
    ASSERT_EQ(navigation->topController(), form);
  };
  const auto expectThePasswordSelectedAndReplacedByTyping = [&] {
    const auto& password = *view().passwordField();
    ASSERT_FALSE(password.isHidden());
    ASSERT_TRUE(password.isFirstResponder());
    EXPECT_EQ(password.text(), "open sesame");
    // "open sesame" has 11 characters, so the whole text is selected.
    EXPECT_EQ(password.selectedRange(), (platform::TextRange{0, 11}));
    // Typing the same text tells replacing from adding: replaced, the field holds 11 characters
    // again, while added text would make it 22.
    ASSERT_TRUE(driver.typeText("open sesame"));
    EXPECT_EQ(password.text(), "open sesame");
  };

  struct Case {
    const char* name;
    std::string chosen;
    std::string scan;
    // The network row afterwards; empty: its prompt.
    std::string shown;
  };
  const Case cases[] = {
      {"still found", "Home", homeAndCafe, "Home"},
      {"no longer found", "Home", cafeOnly, ""},
      {"typed in", other, cafeOnly, AppLocalizedString("SETUP_WIFI_OTHER_NETWORK")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left the networks of its last scan in the session, so each case starts
    // again from Home and Cafe.
    session->setWifiNetworks(
        std::vector{network(WPAAuthWPA2_PSK), network(WPAAuthNoneOpen, false, "Cafe")});
    showForm(nullptr);
    const auto& password = *view().passwordField();
    ASSERT_NO_FATAL_FAILURE(choose(c.chosen));
    if (c.chosen == other) {
      ASSERT_TRUE(driver.typeText("Cellar"));
      tap(SetupDeviceWiFiView::kSelectAuthTypeIdentifier);
      tapText(AppLocalizedString("WIFI_AUTH_TYPE_WPA2"));
    }
    ASSERT_TRUE(password.isFirstResponder());
    ASSERT_TRUE(driver.typeText("open sesame"));
    // Kept to tell later whether the session still holds this very object or another one with the
    // same name.
    const auto chosen = session->selectedWiFiNetwork();

    ASSERT_NO_FATAL_FAILURE(scanAgain(c.scan));
    EXPECT_EQ(view().selectNetworkButton()->label()->text(),
              c.shown.empty() ? AppLocalizedString("SETUP_WIFI_CHOOSE_NETWORK_BUTTON") : c.shown);
    if (c.shown.empty()) {
      EXPECT_EQ(session->selectedWiFiNetwork(), nullptr);
      EXPECT_TRUE(password.isHidden());
      // Found and chosen again, the network brings its password back in plain sight.
      ASSERT_NO_FATAL_FAILURE(scanAgain(homeAndCafe));
      ASSERT_NO_FATAL_FAILURE(choose("Home"));
    } else if (c.chosen == other) {
      // A network typed in is in no scan result, so the same object must still be selected, with
      // its name still in the field.
      EXPECT_EQ(session->selectedWiFiNetwork(), chosen);
      EXPECT_EQ(view().otherNetworkSSIDField()->text(), "Cellar");
    } else {
      // The network as the new scan found it.
      EXPECT_NE(session->selectedWiFiNetwork(), chosen);
      // The scan lists Home first, so the selection must be the first entry of the new list itself
      // and not a copy or the old object.
      EXPECT_EQ(session->selectedWiFiNetwork(), session->wifiNetworks()->front());
    }
    expectThePasswordSelectedAndReplacedByTyping();
    // setUp overwrites both fields, so they are given what they already hold. Leaving out the name
    // would blank "Cellar" and end in the missing-name dialog.
    EXPECT_EQ(setUp(password.text(), view().otherNetworkSSIDField()->text()), "set up");
  }
}

// Set up pressed twice while the progress screen slides in (a double click) sets the device up
// once, and the progress screen on show hears how it goes.
TEST_F(WiFiFormTest, SetUpPressedTwiceDuringTheSlideSetsUpOnce) {
  // Two moments for the second press, one soon after the first and one later in the slide.
  for (const double gap : {0.08, 0.25}) {
    SCOPED_TRACE(gap);
    showForm(network(WPAAuthWPA2_PSK));
    view().passwordField()->setText("correct horse");
    const auto button =
        driver.findByIdentifier(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
    ASSERT_NE(button, nullptr);
    // Where it is as the first press comes: the second lands there too.
    const auto at = button->transformToScreen().apply(
        platform::Point{button->bounds().midX(), button->bounds().midY()});
    driver.tap(at);
    driver.wait(gap);
    driver.tap(at);
    run(1);
    const auto progress =
        std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented());
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(session->isSettingUpDevice());
    // The delegate is what hears about progress. It must be the screen on show; a screen from a
    // second attempt in its place would leave this one without news.
    EXPECT_EQ(
        std::dynamic_pointer_cast<SetupDeviceFinishViewController>(session->delegate().lock()),
        progress);
    // Ends the attempt, so that the next gap starts with an idle session and nothing presented.
    progress->dismissWithCompletion({});
    run(1);
    EXPECT_FALSE(session->isSettingUpDevice());
  }
}

TEST_F(WiFiFormTest, ShowPasswordRevealsWhatIsTyped) {
  showForm(network(WPAAuthWPA2_PSK));
  const auto& field = *view().passwordField();
  EXPECT_TRUE(field.isSecureTextEntry());
  tap(SetupDeviceWiFiView::kShowPasswordIdentifier);
  EXPECT_TRUE(view().showPasswordCheckboxView()->checkbox()->checked());
  EXPECT_FALSE(field.isSecureTextEntry());
  // The second tap must hide the text again, which shows that the checkbox works both ways.
  tap(SetupDeviceWiFiView::kShowPasswordIdentifier);
  EXPECT_TRUE(field.isSecureTextEntry());
}

TEST_F(WiFiFormTest, AShownPasswordKeepsItsLookThroughATurn) {
  turnWithAShownPassword();
}

// Runs the same fixture with the tablet profile, so the turn is also tried on the other layout.
class WiFiFormOnTabletTest : public WiFiFormTest {
 protected:
  WiFiFormOnTabletTest() : WiFiFormTest(platform::PlatformProfile::pad()) {}
};

TEST_F(WiFiFormOnTabletTest, AShownPasswordKeepsItsLookThroughATurn) {
  turnWithAShownPassword();
}

TEST_F(WiFiFormTest, ATapOnTheBoxOfShowPasswordCountsAsOnItsText) {
  showForm(network(WPAAuthWPA2_PSK));
  const auto& field = *view().passwordField();
  const auto& box = *view().showPasswordCheckboxView()->checkbox();
  // Taps the box itself. If the box and the row around it both reacted, the two changes would
  // cancel out and the box would end up unchecked.
  driver.tap(box);
  run(1);
  EXPECT_TRUE(box.checked());
  EXPECT_FALSE(field.isSecureTextEntry());
  driver.tap(box);
  run(1);
  EXPECT_FALSE(box.checked());
  EXPECT_TRUE(field.isSecureTextEntry());
}

// Between the tap on the set-up button and the progress screen's arrival the form keeps its
// MAC address line in every frame, until the rising progress screen reaches it; the desktop's
// keyboard (covering nothing) and the touch keyboard alike.
TEST_F(WiFiFormTest, EveryFrameUpToTheProgressScreenShowsTheMACLine) {
  for (const bool covers : {false, true}) {
    SCOPED_TRACE(covers ? "touch keyboard" : "keyboard covering nothing");
    const KeyboardCovers keyboard(covers);
    showForm(network(WPAAuthWPA2_PSK));
    ASSERT_TRUE(view().passwordField()->isFirstResponder());
    ASSERT_TRUE(driver.typeText("abcdefgh"));
    run(1);
    // A compositor of the test's own allows a chosen part of each rendered frame to be cut out and
    // compared.
    platform::Compositor compositor(platform::Screen::main());
    // A frame has to be rendered before the reference is cut from it. The typing and the wait come
    // earlier, so the form is at rest in it.
    compositor.renderFrame();
    const auto& label = *view().deviceMACAddressLabel();
    const auto line = label.convertRectToView(label.bounds(), nullptr);
    const auto shown = compositor.image(line);
    ASSERT_NE(shown, nullptr);

    // No run follows the tap, since that would skip over the slide. The loop below moves the clock
    // itself, one frame at a time.
    driver.tap(*driver.findByIdentifier(SetupDeviceWiFiViewController::kSetupButtonIdentifier));
    const auto progress =
        std::dynamic_pointer_cast<SetupDeviceFinishViewController>(topPresented());
    ASSERT_NE(progress, nullptr);
    const auto& sheet = progress->view()->layer();
    int uncovered = 0;
    // At a sixtieth of a second per frame this covers at most one second, and it ends earlier once
    // the sheet has arrived.
    for (int frame = 0; frame < 60; ++frame) {
      compositor.renderFrame();
      const auto state = sheet.presentation();
      // The presentation state is where the sheet is drawn at this moment, not where it will end.
      // Its position is that of the anchor point: with position 600, anchor 0.5 and height 800,
      // the top edge is at 600 - 400 = 200.
      const float top = state.position.y - state.anchorPoint.y * state.bounds.height();
      // y grows downwards, so the line is still fully uncovered while the sheet's top is at or
      // below its bottom edge. Later frames are not compared, as the sheet covers it then.
      if (top >= line.maxY()) {
        ++uncovered;
        EXPECT_TRUE(samePixels(*compositor.image(line), *shown)) << "frame " << frame;
      }
      if (state.position == sheet.model().position) break;
      driver.wait(1.0 / 60);
    }
    // With no uncovered frame the loop would have compared nothing and the test would pass without
    // proof.
    EXPECT_GT(uncovered, 0) << "the progress screen came at once";
    progress->dismissWithCompletion({});
    run(1);
  }
}

TEST_F(WiFiFormTest, ActionsOffTheHotspotDoNothingElse) {
  const auto chosen = network(WPAAuthWPA2_PSK);
  showForm(chosen);
  // The hotspot goes only after the form is up, so it is the button's action that has to notice
  // the loss.
  setOnHotspot(false);
  view().passwordField()->setText("abcdefgh");
  tap(SetupDeviceWiFiViewController::kSetupButtonIdentifier);
  EXPECT_NE(std::dynamic_pointer_cast<LostHotspotConnectionViewController>(topPresented()),
            nullptr);
  // Called directly because the lost-hotspot screen now lies over the form. Neither call may open
  // a list, so the form must still be the top controller.
  form->didTapSelectNetwork();
  form->didTapSelectAuthType();
  run(1);
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_EQ(navigation->topController(), form);
  EXPECT_FALSE(session->isSettingUpDevice());
  // The password was in the field when the button was tapped, but it must not reach the network
  // object when set-up doesn't start.
  EXPECT_FALSE(chosen->password().has_value());
}

}  // namespace
}  // namespace setupscreenstest

namespace setupscreenstest {
namespace {

// Needs only the tablet window, so it builds on the plain screen fixture, without the scripted
// device.
class WiFiFormTabletTest : public ScreenTest {
 protected:
  WiFiFormTabletTest() : ScreenTest(platform::PlatformProfile::pad()) {}
};

TEST_F(WiFiFormTabletTest, TheTopMarginShrinksWhenBothGroupsShow) {
  const auto view = platform::View::make<SetupDeviceWiFiView>(platform::Rect(0, 0, 768, 1024),
                                                              std::string("Den"));
  const auto topMargin = [&](bool other, bool password) {
    // Sets both groups at every call, so no result depends on the call before. Layout is then
    // forced, since the frame is read straight away.
    view->setShowOtherNetworkFields(other);
    view->setShowPasswordField(password);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    return view->explanationTextView()->frame().minY();
  };
  // Only both groups together bring the margin down, from 123 to 41. With either one alone it
  // stays at 123.
  EXPECT_EQ(topMargin(true, true), 41);
  EXPECT_EQ(topMargin(false, true), 123);
  EXPECT_EQ(topMargin(true, false), 123);
  // Dividers no group needs are hidden: two around the network row, two more per group.
  std::size_t shown = 0;
  // Called for its effect, not its result: it leaves the view with the password group alone, which
  // the checks below rely on.
  topMargin(false, true);
  for (const auto& divider : view->dividerViews()) shown += !divider->isHidden();
  EXPECT_EQ(shown, 3u);
  EXPECT_TRUE(view->otherNetworkSSIDField()->isHidden());
  EXPECT_FALSE(view->showPasswordCheckboxView()->isHidden());
  EXPECT_EQ(view->deviceMACAddressLabel()->frame().minX(), 8);
  // The MAC address line is placed from the bottom of the checkbox row, so it moves along when
  // that row does.
  EXPECT_EQ(view->deviceMACAddressLabel()->frame().minY(),
            view->showPasswordCheckboxView()->frame().maxY() + 20);
}

}  // namespace
}  // namespace setupscreenstest
