/*
 * Checks the side panel's controller: the rows it offers and the app state each leads to, how
 * choices are delayed and merged, and how profiles, sign-in states and main screens are handled.
 * The fixture builds a panel around a plain screen and registers it with the screen factory, which
 * the app delegate draws on. Most tests call the panel's callbacks directly, move time on with
 * ui.run, then read the app state and the factory's list of built screens. The last two open the
 * panel through its navigation button action.
 */
#include "App/Classes/UI/NavigationPanelController.h"

#include <gmock/gmock.h>

#include <algorithm>

#include "App/Classes/UI/DeviceListTableViewController.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "App/Classes/UI/tests/AppScreensTestSupport.h"
#include "platform/security/Keychain.h"
#include "platform/security/MemoryKeychain.h"

namespace {

using ::testing::ElementsAre;

// A top-level screen that is also a platform screen, as the app's screen factory makes them.
struct PanelScreen : platform::ViewController, AppViewController {};

class NavigationPanelTest : public appscreenstest::AppScreensTest {
 protected:
  NavigationPanelTest() { platform::Keychain::setShared(keychain); }
  // The shared keychain outlives a single test, so it is taken out again here and later tests do
  // not find this one's entries.
  ~NavigationPanelTest() override { platform::Keychain::setShared(nullptr); }

  // Each call also replaces the factory's panel, so after a second call the factory holds the new
  // one while the fixture's own member still holds the first.
  std::shared_ptr<NavigationPanelController> makePanel() {
    auto made = NavigationPanelController::create(main, defaults);
    factory->panel = made;
    return made;
  }
  void choose(std::int32_t row) {
    panel->didSelectItemAtIndexPath(*panel->sideViewController(),
                                    platform::IndexPath::forRow(row, 0));
  }
  // Counts repeats, so a screen built twice by one choice shows up as 2 rather than passing as
  // merely present.
  long built(const std::string& name) const {
    return std::count(factory->built.begin(), factory->built.end(), name);
  }

  std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
  std::shared_ptr<PanelScreen> main = std::make_shared<PanelScreen>();
  // Has to stay below main, because members are initialised in declaration order and makePanel
  // hands main to the controller.
  std::shared_ptr<NavigationPanelController> panel = makePanel();
};

TEST_F(NavigationPanelTest, FiveRowsLeadToTheirAppStates) {
  auto& side = *panel->sideViewController();
  EXPECT_EQ(panel->numberOfItemSections(side), 1);
  ASSERT_EQ(panel->numberOfItemsInSection(side, 0), 5);
  std::vector<std::string> titles;
  std::vector<std::int32_t> states;
  for (std::int32_t row = 0; row < 5; ++row) {
    titles.push_back(panel->itemAtIndexPath(side, platform::IndexPath::forRow(row, 0))->title());
    // Rows 0 to 4 all have a state, so the optional can be dereferenced here; row 5, checked
    // below, has none.
    states.push_back(*NavigationPanelController::appStateForRow(row));
  }
  EXPECT_THAT(titles, ElementsAre("Devices", "Learn", "Idle screen", "Discover apps", "Settings"));
  // The states do not rise with the rows: row 1 leads to 7 and row 2 to 6. Reordering the rows
  // therefore means changing the mapping as well as the titles.
  EXPECT_THAT(states, ElementsAre(5, 7, 6, 8, 9));
  EXPECT_FALSE(NavigationPanelController::appStateForRow(5).has_value());
  EXPECT_EQ(panel->mainViewController(), main);
  EXPECT_EQ(panel->panelViewController(), panel->sideViewController());
}

// A choice closes the panel at once, but the app moves only after a delay. Choosing the same row
// again within that delay must not build its screen a second time.
TEST_F(NavigationPanelTest, ARowMovesTheAppOnceAfterThePanelClosed) {
  show(panel);
  panel->setPanelHidden(false, false);
  choose(0);
  EXPECT_TRUE(panel->isPanelHidden());
  ui.run(0.1);
  choose(0);
  ui.run(0.1);
  // At 0.2 s after the first choice nothing has been built. The next run takes the clock to 0.4 s,
  // and by then there is exactly one device list.
  EXPECT_EQ(built("devices"), 0);
  ui.run(0.2);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateDeviceList);
  EXPECT_EQ(built("devices"), 1);

  // The row of the current state changes nothing.
  choose(0);
  ui.run(1);
  EXPECT_EQ(built("devices"), 1);
  choose(4);
  ui.run(1);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateSettings);

  // Different rows within the delay each go through, in order.
  choose(0);
  ui.run(0.1);
  choose(4);
  ui.run(1);
  // The count rising from 1 to 2 proves that the device list was really entered, although the
  // settings choice made 0.1 s later decides the final state.
  EXPECT_EQ(built("devices"), 2);
  EXPECT_EQ(app->appState(), AppDelegate::kAppStateSettings);
}

TEST_F(NavigationPanelTest, TheAppDelegateSwapsOnlyTheMainScreen) {
  const auto other = std::make_shared<PanelScreen>();
  // The call goes through the interface, whose setter takes an AppViewController. The panel's own
  // setter is also used in these tests with a plain platform view controller.
  AppNavigationPanel& asPanel = *panel;
  asPanel.setMainViewController(other);
  EXPECT_EQ(panel->mainViewController(), other);
  EXPECT_NE(panel->appUser(), nullptr);
}

TEST_F(NavigationPanelTest, WrappedScreensAreUnwrappedByTheGivenFunction) {
  // Unlike PanelScreen, this is no platform view controller itself, so the panel can show it only
  // by asking the given function for the controller inside.
  struct Wrapper : AppViewController {
    std::shared_ptr<platform::ViewController> controller = std::make_shared<PanelScreen>();
  };
  const auto unwrapping = NavigationPanelController::create(
      main, defaults, nullptr, [](const std::shared_ptr<AppViewController>& screen) {
        // The unchecked cast holds because the one screen set on this panel through the interface
        // is a Wrapper.
        return std::static_pointer_cast<Wrapper>(screen)->controller;
      });
  const auto wrapper = std::make_shared<Wrapper>();
  static_cast<AppNavigationPanel&>(*unwrapping).setMainViewController(wrapper);
  EXPECT_EQ(unwrapping->mainViewController(), wrapper->controller);
}

TEST_F(NavigationPanelTest, ASavedIdentityThatIsGoneSignsNobodyIn) {
  defaults->setString(AppUser::kSavedUserIDKey, "no-such-user");
  // The saved ID must be in the defaults before the controller is created, so the fixture's
  // existing panel is no use here and a fresh one is made.
  const auto fresh = makePanel();
  EXPECT_EQ(fresh->appUser()->signInState(), AppUser::kSignedOut);
  EXPECT_EQ(fresh->sideViewController()->selectedProfile(), nullptr);
}

// A null profile means signing out and is answered with true; a profile that matches no known
// account is answered with false. Both answers arrive during the call, which is why time is not
// moved on here.
TEST_F(NavigationPanelTest, SwitchRequestsSignOutOrFailForUnknownProfiles) {
  std::vector<bool> answers;
  auto& side = *panel->sideViewController();
  panel->requestedSwitchToProfile(side, nullptr, 0,
                                  [&](bool success) { answers.push_back(success); });
  EXPECT_EQ(panel->appUser()->signInState(), AppUser::kSignedOut);
  const auto stranger = VELSideViewProfile::sideViewProfileWithID(
      "nobody", "Nobody", "nobody@example.com", nullptr, nullptr);
  panel->requestedSwitchToProfile(side, stranger, 0,
                                  [&](bool success) { answers.push_back(success); });
  EXPECT_THAT(answers, ElementsAre(true, false));
}

TEST_F(NavigationPanelTest, TheSignInStateDecidesTheSelectedProfile) {
  // Signing in is ignored; signed out clears.
  panel->handleSignInStateChange(platform::Notification(
      kAppUserSignInStateChangeNotification,
      {{kAppUserSignInStateChangeKey, static_cast<std::int32_t>(AppUser::kSigningIn)}}));
  EXPECT_EQ(panel->sideViewController()->selectedProfile(), nullptr);
  panel->handleSignInStateChange(platform::Notification(
      kAppUserSignInStateChangeNotification,
      {{kAppUserSignInStateChangeKey, static_cast<std::int32_t>(AppUser::kSignedOut)}}));
  EXPECT_EQ(panel->sideViewController()->selectedProfile(), nullptr);
}

}  // namespace

namespace {

// This list is never placed inside the panel, so the button has to work without the panel being an
// ancestor of the list's view.
TEST_F(NavigationPanelTest, TheDeviceListsSideButtonOpensThePanel) {
  show(panel);
  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
  ASSERT_EQ(app->window()->rootViewController(), panel);
  const auto list = DeviceListTableViewController::create(std::make_shared<DeviceScreenContext>());
  // Called for its effect: loading the view sets up the navigation item whose left button is read
  // next.
  list->view();
  const auto button = list->navigationItem.get()->leftBarButtonItem();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(panel->isPanelHidden());
  EXPECT_TRUE(button->sendAction());
  ui.run(1);
  EXPECT_FALSE(panel->isPanelHidden());
}

// Here the screen does sit in the panel, so the action can climb from it through the responder
// chain until the panel takes it. The true result says that something on the way handled it.
TEST_F(NavigationPanelTest, TheSideButtonOfAScreenInsideThePanelOpensIt) {
  show(panel);
  app->transitionToAppState(AppDelegate::kAppStateDeviceList);
  const auto screen = std::make_shared<platform::ViewController>();
  panel->setMainViewController(screen);
  ui.run(1);
  EXPECT_TRUE(panel->isPanelHidden());
  EXPECT_TRUE(
      setupscreens::sendUpResponderChain(*screen, NavigationPanelController::kNavButtonAction));
  ui.run(1);
  EXPECT_FALSE(panel->isPanelHidden());
}

}  // namespace
