/*
 * Runs the whole home screen in a test window against a loopback backend, fake devices and fake
 * app services. A test sets stored preferences and backend answers, shows the home, brings devices
 * online, reports their content and lets the discovery wait pass; the order of these steps varies
 * with the case. Results are read as short card strings, the state of the prompt flow, stored
 * preferences and recorded requests. Checks that rest on a fetch have to follow `settle` or
 * `waitFor`, because answers arrive through the run loop. Derived fixtures repeat the layout
 * checks on a tablet and compare the drawn screen with reference pictures.
 */
#include "idle-screen/UI/HalcrestContentViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "idle-screen/UI/HalcrestContentView.h"
#include "idle-screen/UI/HalcrestContentViewObject.h"
#include "idle-screen/UI/HalcrestMultipleSelectDeviceViewController.h"
#include "idle-screen/UI/HalcrestSecondaryActionViewObject.h"
#include "idle-screen/UI/HalcrestSettingsViewController.h"
#include "idle-screen/UI/PlixingViewObject.h"
#include "idle-screen/UI/tests/HalcrestHomeTestSupport.h"
#include "idle-screen/UI/tests/HalcrestSettingsTestSupport.h"
#include "idle-screen/tests/IdleScreenTestSupport.h"
#include "platform/text/PangoTextEngine.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/uidriver/UiDriver.h"
#include "tests/fixtures/FakeDialDevice.h"
#include "tests/fixtures/ScopedTrustedCertificate.h"
#include "tests/fixtures/TestHttpServer.h"
#include "tests/fixtures/UiTestEnvironment.h"
#include "ui-toolkit/dialogs/VELModalView.h"
#include "ui-toolkit/dialogs/VELModalWindowController.h"
#include "ui-toolkit/navigation/VELUINavigationController.h"

namespace {

using Home = HalcrestContentViewController;
using idletest::protobufReply;
using idletest::waitFor;
using Controllers = VELUINavigationController::Controllers;

using settingstest::kDevicesPath;

// Each text also becomes the last part of its action's link, so use words that can stand in a URL.
// The card takes one item and each action another: three texts give a section of four items.
halcrest::GetSecondScreenExperienceResponse contentWithActions(
    const std::vector<std::string>& actions, const std::string& imageURL = {}) {
  halcrest::GetSecondScreenExperienceResponse content;
  content.set_title("Sunrise over the bay");
  content.set_settingname("Photos");
  content.set_topictype(halcrest::PersonalPhoto);
  content.set_primaryactionurl("https://photos.example.com/album/7");
  content.set_imageurl(imageURL);
  for (const auto& text : actions) {
    auto* action = content.add_secondaryactions();
    action->set_actiontext(text);
    action->set_actionurl("https://news.example.com/" + text);
  }
  return content;
}

// The home inside a navigation controller, over a backend on loopback and devices whose
// set-up APIs answer their app device ids; the manager discovers nothing on its own.
class HalcrestContentViewControllerTest : public ::testing::Test {
 protected:
  explicit HalcrestContentViewControllerTest(
      platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : env(std::move(profile)) {
    // The routes are in place before the manager exists, so whatever it or a screen asks for first
    // finds an answer. Tests replace single routes later.
    serveLinkedDevices({});
    backend.route("POST", kDevicesPath, protobufReply(halcrest::UserDeviceAssociationResponse()));
    // For the settings screen that linking leads to.
    backend.route("GET", "/plix/kestrelbox/home/settings/new",
                  protobufReply(halcrest::UserSettingsResponse()));
    backend.route("GET", "/plix/kestrelbox/home/settings/metadata",
                  protobufReply(halcrest::UserSettingMetadataResponse()));
    HalcrestManager::Dependencies dependencies;
    dependencies.userFetchers = user;
    auto origin = backend.url("/");
    // The routed paths begin with a slash of their own, so the one at the end of the origin is
    // taken off.
    origin.pop_back();
    dependencies.backend.origins.fill(origin);
    // Without a scanner, the devices the manager knows are those that `online` hands to it.
    dependencies.scannerFactory = [] { return nullptr; };
    // The app services are built on the same notification center, so an announcement from one side
    // can reach the other.
    dependencies.notificationCenter = &env.center;
    manager = HalcrestManager::create(std::move(dependencies));
    // Screens opened during a test may look up the shared manager instead of being handed one. The
    // destructor clears it again so that the next test does not inherit it.
    HalcrestManager::setSharedInstance(manager);
  }
  ~HalcrestContentViewControllerTest() override {
    // Dialogs a test left go before the next test's screen.
    for (const auto& modalView : VELModalWindowController::sharedController().modalViewStack())
      modalView->dismissWithCancelAction(true);
    // Gives the dismissed dialogs time to leave. After that the screen goes, and the shared
    // manager last, so that a home being torn down still finds its manager.
    env.run(1);
    env.window->setRootViewController(nullptr);
    HalcrestManager::setSharedInstance(nullptr);
  }

  // Replaces the earlier answer for this path and so affects the next listing; what the home has
  // already listed stays as it is. An empty list is a valid answer that says nothing is linked.
  void serveLinkedDevices(const std::vector<std::string>& appIDs) {
    halcrest::PlixDeviceUserInfoResponse response;
    for (const auto& id : appIDs) {
      auto* info = response.add_plixdeviceuserinfo();
      info->set_plixdeviceid(id);
      info->set_friendlyname("linked " + id);
    }
    backend.route("GET", kDevicesPath, protobufReply(response));
  }
  // Stays in force until `serveLinkedDevices` sets a good answer again, so each further listing
  // fails too.
  void failListings() {
    backend.route("GET", kDevicesPath, kbtest::TestHttpServer::Reply::text(500, "down"));
  }
  // Once the failed listing's error shows, its retry lists with the backend mended and stays
  // on the screen in front.
  void retryTheFailedListing() {
    ASSERT_TRUE(waitFor([&] { return find("Your devices could not be loaded.") != nullptr; }));
    serveLinkedDevices({});
    tap("Try again");
    ASSERT_TRUE(waitFor([&] { return home->linkedDevices().has_value(); }));
    // Cancel on the same dialog asks for another app state; the retry must not.
    EXPECT_TRUE(services->appStates.empty());
  }
  // All preferences of a user share one dictionary, stored under the user key, a colon and the
  // user id. It is read, changed in one entry and written back whole, so the other entries stay.
  // Call this before `show` if the new home should start from the value.
  void setPreference(const std::string& key, platform::Json value,
                     const std::string& userID = "user-1") {
    auto dictionary = scoped.defaults->objectForKey(std::string(Home::kUserKey) + ":" + userID)
                          .value_or(platform::Json::object());
    dictionary[key] = std::move(value);
    scoped.defaults->setObject(std::string(Home::kUserKey) + ":" + userID, dictionary);
  }
  // Gives nothing both when the user has no dictionary and when the key is missing, so comparing
  // with `Json(true)` fails for a value that was not stored, as it should.
  std::optional<platform::Json> preference(const std::string& key,
                                           const std::string& userID = "user-1") const {
    const auto dictionary =
        scoped.defaults->objectForKey(std::string(Home::kUserKey) + ":" + userID);
    if (!dictionary || !dictionary->contains(key)) return std::nullopt;
    return dictionary->at(key);
  }

  // Shows a new home and, for a signed-in user, lets its first listing of linked devices answer.
  void show(std::optional<std::string> launchURL = std::nullopt) {
    // Each call makes a new home and replaces the old one in the window, while the manager, its
    // devices and the stored preferences carry on. That is how tests look at a later visit. The
    // launch URL is handed over before the home goes on screen.
    home = Home::create(services);
    home->updateLaunchURL(std::move(launchURL));
    navigation = VELUINavigationController::create(home);
    env.window->setRootViewController(navigation);
    env.window->layoutIfNeeded();
    // A signed-out home asks for no listing, so waiting here would run into the timeout. Tests
    // with a failing listing use this: they sign out, show the home and sign in afterwards.
    if (services->userID) {
      ASSERT_TRUE(waitFor([&] { return home->linkedDevices().has_value(); }));
    }
  }
  // A first visit: OK on the question starts the link, and the user opens the settings, of no
  // linked device yet, before the link ends.
  std::shared_ptr<HalcrestSettingsViewController> openTheSettingsWhileTheFirstLinkRuns() {
    // With the welcome screen seen, the first visit goes straight to the question, whose OK is
    // tapped below.
    scoped.defaults->setBool("HasSeenHalcrestWelcomeScreen", true);
    // The device is known before the home appears, so the question has one to offer once the
    // discovery wait is over.
    report(online("Kitchen", "app-k"), contentWithActions({}));
    show();
    discover();
    env.run(1);
    const auto ok = find("OK");
    if (!ok) return nullptr;
    driver.tap(*ok);
    env.run(0.5);
    home->didTapSettings();
    env.run(1);
    // Callers must route the link to an answer that fails or comes late. A quick success would
    // open the settings by itself, and the case they want to test would not arise.
    EXPECT_NE(home->promptCardFlow(), Home::kFlowLinked) << "the link ended before";
    return std::dynamic_pointer_cast<HalcrestSettingsViewController>(navigation->topController());
  }
  // Leaves the home for another screen and comes back.
  void reappear() {
    // The home object stays the same, unlike with `show`, so its prompt flow and lists carry over.
    // An empty controller on top is enough to make it disappear and appear again.
    navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
    env.run(1);
    navigation->popViewController(false);
    env.run(1);
    settle();
  }
  // Past the discovery wait.
  void discover() {
    env.run(Home::kDiscoveryWait);
    settle();
  }
  // Lets started fetches reach the backend and answer: a moment for work about to start and for
  // answers handed back, and as long as a fetch or device request is under way.
  void settle() {
    // Work about to start does not count as busy yet, so each round first runs the loop for a
    // fixed time, with a condition that is never true, and only then looks. If something is under
    // way it waits for the end and goes round again, since an answer can start the next fetch. Ten
    // rounds are the limit, so endless fetching cannot hang a test.
    const auto busy = [&] { return user->anyFetching() || manager->pendingRequestCount() > 0; };
    for (int round = 0; round < 10; ++round) {
      platform::RunLoop::main().runUntil([] { return false; }, 0.3, 0.01);
      if (!busy()) return;
      EXPECT_TRUE(waitFor([&] { return !busy(); }));
    }
  }

  // Brings a fake device online as a scan would and returns the manager's record of it. For
  // "app-k" the device id is "id-app-k"; the app device id comes from the device's own set-up API,
  // so the record can be matched only after that request has been answered. The wait at the end is
  // for this.
  std::shared_ptr<HalcrestPlixDevice> online(const std::string& name, const std::string& appID) {
    auto device = std::make_unique<kbtest::FakeDialDevice>("id-" + appID, name);
    // The id is put into the JSON text as it is, so it must hold no quotes or backslashes.
    device->server().route("POST", "/setup/get_app_device_id",
                           kbtest::TestHttpServer::Reply::text(
                               200, R"({"app_device_id":")" + appID + R"("})", "application/json"));
    auto found = std::make_shared<PLXDevice>(device->address(), 1);  // no channel there
    found->setDeviceID(device->deviceID());
    found->setFriendlyName(name);
    manager->deviceDidComeOnline(found);
    scanned[appID] = found;
    // The fixture keeps the fake device alive, and with it the server that answers the set-up
    // requests. The move comes last because the lines above still read from `device`.
    devices.push_back(std::move(device));
    std::shared_ptr<HalcrestPlixDevice> record;
    EXPECT_TRUE(waitFor([&] {
      for (const auto& each : manager->devices())
        if (each->appDeviceID() == appID) record = each;
      return record != nullptr;
    }));
    return record;
  }
  // Passes content to the manager as if the device had just reported it. With no content the
  // device gets a plain card instead of a content card. On return the cards are up to date.
  void report(const std::shared_ptr<HalcrestPlixDevice>& device,
              std::optional<halcrest::GetSecondScreenExperienceResponse> content) {
    manager->halcrestPlixDeviceDidUpdateContent(device, std::move(content));
    settle();
  }
  // The manager gets the same device object that came online. An id that was not brought online
  // makes `at` throw.
  void offline(const std::string& appID) { manager->deviceDidGoOffline(scanned.at(appID)); }

  // Each card as "prompt N", "content <name>" or "plixing <name>", with its item count.
  std::vector<std::string> cards() const {
    // A section is one card: item 0 is the card itself and the rest are its secondary actions, so
    // "content Kitchen 4" is a card with three actions. Devices must have a name, as it is read
    // without a check. The number of a prompt comes from the home, because the object does not
    // tell its type here.
    std::vector<std::string> shown;
    const auto& model = *home->cardModel();
    const auto collection = home->collectionView();
    // The collection must have caught up with the model, or the indexes below would mix two
    // states.
    EXPECT_EQ(collection->numberOfSections(), static_cast<std::int32_t>(model.sections().size()));
    for (std::int32_t section = 0; section < collection->numberOfSections(); ++section) {
      const auto object = model.objectAtIndexPath(platform::IndexPath{section, 0});
      const auto items = std::to_string(collection->numberOfItemsInSection(section));
      if (const auto* card = dynamic_cast<const HalcrestContentViewObject*>(object.get()))
        shown.push_back("content " + *card->device()->friendlyName() + " " + items);
      else if (const auto* plain = dynamic_cast<const PlixingViewObject*>(object.get()))
        shown.push_back("plixing " + *plain->device()->friendlyName() + " " + items);
      else if (dynamic_cast<const HalcrestPromptViewObject*>(object.get()))
        shown.push_back("prompt " + std::to_string(home->promptCardType()));
    }
    return shown;
  }
  std::shared_ptr<platform::View> find(const std::string& text) const {
    return driver.findByText(text);
  }
  // A failed ASSERT leaves only this helper and the calling test goes on, so the message includes
  // the view tree to show what was on the screen instead.
  void tap(const std::string& text) {
    env.run(1);  // dialogs take taps once they are in
    const auto view = find(text);
    ASSERT_TRUE(view) << text << "\n" << driver.dumpViewTree();
    driver.tap(*view);
    env.run(0.5);  // dialogs run their actions once they have gone
    settle();
  }

  // Cards of two devices with content (their picture at the URL, when given), on a home shown
  // in landscape.
  void showCardsInLandscape(const std::string& pictureURL = {}) {
    // With the opt-in done and both devices linked, no prompt card is offered and the list holds
    // just the two content cards.
    setPreference(Home::kHasPerformedDeviceSetupKey, true);
    serveLinkedDevices({"app-k", "app-d"});
    const auto kitchen = online("Kitchen", "app-k");
    const auto den = online("Den TV", "app-d");
    // Turned before the home exists, so its very first layout is the landscape one.
    driver.rotate(platform::InterfaceOrientation::LandscapeLeft);
    show();
    report(kitchen, contentWithActions({"Share"}, pictureURL));
    report(den, contentWithActions({"Save", "Share"}, pictureURL));
    // The pictures arrive on their own after the content, so the helper waits until both devices
    // have theirs; otherwise a snapshot could be taken of cards without them.
    if (!pictureURL.empty()) {
      ASSERT_TRUE(waitFor([&] {
        return kitchen->thumbnailImage() != nullptr && den->thumbnailImage() != nullptr;
      }));
    }
    discover();
    // Den TV was reported last but stands first, as cards go by name. The counts are the card plus
    // two actions and the card plus one.
    ASSERT_EQ(cards(), (std::vector<std::string>{"content Den TV 3", "content Kitchen 2"}));
  }
  // The cards' column spans the screen as the interface now stands, less the insets at its
  // sides.
  void expectCardsAcrossTheScreen(const std::string& when) {
    // Pending layout is run first, so the frames read below belong to the current orientation.
    env.window->layoutIfNeeded();
    const float width = platform::Screen::main()->bounds().size.width;
    const auto collection = home->collectionView();
    EXPECT_EQ(collection->frame().size.width, width) << when;
    // Content as wide as the view leaves nothing to scroll sideways.
    EXPECT_EQ(collection->contentSize().width, width) << when;
    // There may be no cell if the collection has not laid it out, hence the ASSERT before its
    // frame is read.
    const auto cell = collection->cellForItemAtIndexPath(platform::IndexPath{0, 0});
    ASSERT_TRUE(cell) << when;
    EXPECT_EQ(cell->frame().minX(), Home::kHorizontalInset) << when;
    EXPECT_EQ(cell->frame().maxX(), width - Home::kHorizontalInset) << when;
  }
  // Shown in landscape, turned while shown, and shown again.
  void expectCardsAcrossTheScreenAsItTurns() {
    showCardsInLandscape();
    expectCardsAcrossTheScreen("shown in landscape");
    driver.rotate(platform::InterfaceOrientation::Portrait);
    expectCardsAcrossTheScreen("turned to portrait");
    driver.rotate(platform::InterfaceOrientation::LandscapeRight);
    expectCardsAcrossTheScreen("turned to landscape while shown");
    // Appearing again is a case of its own: the home must take its width from the screen as it
    // stands now, not from an earlier showing.
    reappear();
    expectCardsAcrossTheScreen("shown again in landscape");
  }

  // Stands before `services`, which takes its notification center when built. Members go in
  // reverse order, so the center also outlives the services.
  kbtest::UiWindowTestEnvironment env;
  hometest::ScopedDefaults scoped;
  platform::UiDriver driver;
  kbtest::TestHttpServer backend;
  std::shared_ptr<idletest::FakeUserFetchers> user = std::make_shared<idletest::FakeUserFetchers>();
  std::shared_ptr<HalcrestManager> manager;
  std::shared_ptr<hometest::FakeAppServices> services =
      std::make_shared<hometest::FakeAppServices>(env.center);
  // Owns the fake devices until the end of the test, since their servers have to go on answering.
  std::vector<std::unique_ptr<kbtest::FakeDialDevice>> devices;
  // From app device id to the device as it was given to the manager, for `offline`.
  std::map<std::string, std::shared_ptr<PLXDevice>> scanned;
  std::shared_ptr<Home> home;
  std::shared_ptr<VELUINavigationController> navigation;
};

// Follows the list through every kind of change: first content, two devices of the same name, an
// application, a new name, content withdrawn and a device gone. All four are linked and the opt-in
// is done, so new-device prompts stay out of the way.
TEST_F(HalcrestContentViewControllerTest, CardsFollowDevicesInNameOrderAsTheyComeGoAndChange) {
  setPreference(Home::kHasPerformedDeviceSetupKey, true);
  serveLinkedDevices({"app-k", "app-d2", "app-d1", "app-t"});
  show();
  EXPECT_TRUE(home->spinner());
  discover();
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 6"})) << "nothing reported in 3 s";

  const auto kitchen = online("Kitchen", "app-k");
  // The manager has a record of Kitchen by now; the single card is still prompt 6.
  EXPECT_TRUE(cards().size() == 1) << "no card before content or an application";
  report(kitchen, contentWithActions({"Share", "Save", "More"}));
  EXPECT_EQ(cards(), (std::vector<std::string>{"content Kitchen 4"})) << "card 6 went away";
  const auto den2 = online("Den", "app-d2");
  report(den2, contentWithActions({}));
  const auto den1 = online("Den", "app-d1");
  report(den1, contentWithActions({"Share"}));
  const auto tv = online("Attic", "app-t");
  // An application without content is enough for a card, of the plain kind.
  tv->setApplicationMetadata(PLXApplicationMetadata("00AA", std::string("Movies"), {}, {}, {}));
  report(tv, std::nullopt);
  // The counts tell the two Dens apart: the one with two items is app-d1, which has an action. It
  // came online after app-d2 and yet stands before it, so equal names are not simply left in order
  // of arrival. The index check that follows confirms this for app-d2.
  EXPECT_EQ(cards(), (std::vector<std::string>{"plixing Attic 1", "content Den 2", "content Den 1",
                                               "content Kitchen 4"}));
  EXPECT_EQ(home->cardIndexForDevice(den2), 2);

  // The secondary actions in the response's order, in accent blue.
  const auto& model = *home->cardModel();
  // Section 3 is Kitchen. Its item 0 is the card, so item 3 is the third action.
  const auto row = std::dynamic_pointer_cast<HalcrestSecondaryActionViewObject>(
      model.objectAtIndexPath(platform::IndexPath{3, 3}));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->title(), "More");

  // Renamed: the card moves to its new place, once.
  manager->deviceInfoChangedForDeviceID("id-app-k", "Basement");
  settle();
  EXPECT_EQ(cards(), (std::vector<std::string>{"plixing Attic 1", "content Basement 4",
                                               "content Den 2", "content Den 1"}));
  manager->deviceInfoChangedForDeviceID("id-app-k", "Kitchen");
  settle();

  // Kitchen loses its content but is still online, so it keeps a plain card with no action rows.
  // Of the two Dens the one with the action goes, which leaves a count of 1.
  report(kitchen, std::nullopt);
  offline("app-d1");
  EXPECT_EQ(cards(),
            (std::vector<std::string>{"plixing Attic 1", "content Den 1", "plixing Kitchen 1"}));
}

TEST_F(HalcrestContentViewControllerTest, MoreThanTwelveCardsStopTheAnimationsForGood) {
  setPreference(Home::kHasPerformedDeviceSetupKey, true);
  std::vector<std::string> ids;
  // The numbers run from 100 to 112, all with three digits, so sorting by name gives the same
  // order as counting.
  for (int index = 0; index < 13; ++index) ids.push_back("app-" + std::to_string(100 + index));
  serveLinkedDevices(ids);
  show();
  discover();
  for (const auto& id : ids) {
    // Checked before each device is added, so the last time is with twelve cards on the screen:
    // twelve still animate and the thirteenth ends it.
    EXPECT_TRUE(home->animatesCardChanges());
    report(online("Device " + id, id), contentWithActions({}));
  }
  EXPECT_EQ(cards().size(), 13u);
  EXPECT_FALSE(home->animatesCardChanges());
  // Two devices leave, which brings the list down to eleven. That is below the limit, and the
  // animations still do not come back.
  offline(ids.back());
  offline(ids.front());
  EXPECT_EQ(cards().size(), 11u);
  EXPECT_FALSE(home->animatesCardChanges());
}

TEST_F(HalcrestContentViewControllerTest, SignedOutShowsOnlyTheSignInCardAndSigningInLists) {
  // Signed out before `show`, which therefore does not wait for a listing.
  services->userID.reset();
  show();
  discover();
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 1"}));
  EXPECT_FALSE(find("No thanks")) << "the sign-in card has no cancel button";
  tap("Sign in");
  EXPECT_EQ(services->signInRequests, 1);
  // The tap has settled by now, so a count of zero means that nothing was asked without a user,
  // not that a request is late.
  EXPECT_EQ(backend.requestCount(), 0u);

  services->switchUser("user-1");
  EXPECT_TRUE(cards().empty());
  ASSERT_TRUE(waitFor([&] { return home->linkedDevices().has_value(); }));
  // Exactly one listing follows the sign-in; a second would mean that the change of user was acted
  // on twice.
  EXPECT_EQ(backend.requestCount(), 1u);

  // Another account: its own linked devices.
  services->switchUser("user-2");
  ASSERT_TRUE(waitFor([&] { return backend.requestCount() == 2; }));
}

TEST_F(HalcrestContentViewControllerTest,
       FirstVisitAfterWelcomeLinksTheNewDeviceThenSaysItIsOnOnce) {
  // The seen welcome screen is what sends this first visit straight to the question instead of to
  // a prompt card.
  scoped.defaults->setBool("HasSeenHalcrestWelcomeScreen", true);
  const auto kitchen = online("Kitchen", "app-k");
  report(kitchen, contentWithActions({}));
  show();
  EXPECT_EQ(home->promptCardFlow(), Home::kFlowFirstVisit);
  // Stored as soon as the home is shown, before the user has answered anything.
  EXPECT_TRUE(scoped.defaults->boolForKey(Home::kHasSeenHalcrestViewKey));
  discover();
  // Kitchen has already reported content, but its card is held back until the question is
  // answered.
  EXPECT_TRUE(cards().empty()) << "straight to the question, without a card";
  tap("OK");
  ASSERT_TRUE(waitFor([&] { return home->promptCardFlow() == Home::kFlowLinked; }));
  std::vector<kbtest::TestHttpServer::Request> links;
  // Listing and linking share one path, so the method has to be compared as well.
  for (const auto& request : backend.requests())
    if (request.method == "POST" && request.path == kDevicesPath) links.push_back(request);
  // One tap must link once; the body is then read back to see which device was sent.
  ASSERT_EQ(links.size(), 1u);
  halcrest::UserDeviceAssociationRequest association;
  ASSERT_TRUE(association.ParseFromString(links[0].body));
  EXPECT_EQ(association.plixdeviceid(), "app-k");
  EXPECT_EQ(preference(Home::kHasPerformedDeviceSetupKey), platform::Json(true));
  EXPECT_EQ(cards(), (std::vector<std::string>{"content Kitchen 1"}));
  const auto settings =
      std::dynamic_pointer_cast<HalcrestSettingsViewController>(navigation->topController());
  ASSERT_TRUE(settings) << "the settings screen opens on the linked device";
  EXPECT_EQ(settings->state(), HalcrestSettingsViewController::kStateNormal);
  // From here on the backend answers as it would after the link, so that a listing on the way back
  // agrees with what the home knows.
  serveLinkedDevices({"app-k"});
  navigation->popViewController(false);
  env.run(1);
  settle();
  // The is-on card waits until the user comes back from the settings that linking opened. It
  // stands above the device's card, and the flow is idle again.
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 3", "content Kitchen 1"}));
  EXPECT_EQ(home->promptCardFlow(), Home::kFlowIdle);
  tap("Got it");
  EXPECT_EQ(cards(), (std::vector<std::string>{"content Kitchen 1"}));
  reappear();
  // The wait runs once more because prompts are decided after it; without it the missing card
  // would prove little.
  discover();
  EXPECT_EQ(home->promptCardType(), Home::kCardNone) << "the is-on card shows once";
}

TEST_F(HalcrestContentViewControllerTest, SeveralNewDevicesAfterTheOptInShowTheCountingCard) {
  // The opt-in is stored but the backend lists nothing as linked, so both devices count as new and
  // get their cards under the prompt.
  setPreference(Home::kHasPerformedDeviceSetupKey, true);
  const auto attic = online("Attic", "app-a");
  const auto bath = online("Bath", "app-b");
  show();
  report(attic, contentWithActions({}));
  report(bath, contentWithActions({}));
  discover();
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 5", "content Attic 1", "content Bath 1"}));
  EXPECT_EQ(home->newDevices().size(), 2u);
  // Kept to compare the object itself later: a third device has to change the existing prompt
  // card, not put a new one in its place.
  const auto prompt = home->cardModel()->objectAtIndexPath(platform::IndexPath{0, 0});

  const auto cellar = online("Cellar", "app-c");
  report(cellar, contentWithActions({}));
  EXPECT_EQ(home->newDevices().size(), 3u);
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 5", "content Attic 1", "content Bath 1",
                                               "content Cellar 1"}));
  EXPECT_EQ(home->cardModel()->objectAtIndexPath(platform::IndexPath{0, 0}), prompt)
      << "the same card, refreshed";

  // The opt-in was done: the settings button leads to the settings of no linked device.
  const auto settingsButton = home->navigationItem.get()->rightBarButtonItem();
  ASSERT_TRUE(settingsButton);
  settingsButton->sendAction();
  env.run(1);
  const auto settings =
      std::dynamic_pointer_cast<HalcrestSettingsViewController>(navigation->topController());
  ASSERT_TRUE(settings);
  // The backend still lists nothing for this user, so the settings have no device to show even
  // though three are online.
  EXPECT_EQ(settings->state(), HalcrestSettingsViewController::kStateNoLinkedDevice);
}

TEST_F(HalcrestContentViewControllerTest, SeveralNewDevicesAreChosenOnTheMultipleSelectScreen) {
  const auto attic = online("Attic", "app-a");
  const auto bath = online("Bath", "app-b");
  show();
  report(attic, contentWithActions({}));
  report(bath, contentWithActions({}));
  discover();
  // Before the opt-in the prompt stands alone; the two content cards appear once the offer has
  // been answered.
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 2"}));
  tap("Yes, turn it on");
  EXPECT_EQ(home->promptCardFlow(), Home::kFlowSelectingDevices);
  const auto presented =
      std::dynamic_pointer_cast<VELUINavigationController>(home->presentedViewController());
  ASSERT_TRUE(presented);
  const auto selection = std::dynamic_pointer_cast<HalcrestMultipleSelectDeviceViewController>(
      presented->topController());
  ASSERT_TRUE(selection);

  // Closed with nothing chosen: the offered devices are not offered again.
  home->dismissViewController(false);
  home->didDismiss(*selection, false);
  settle();
  EXPECT_EQ(home->promptCardFlow(), Home::kFlowIdle);
  // Devices that were offered and not taken are stored by their app device ids, and the opt-in
  // counts as done even though nothing was linked.
  EXPECT_EQ(preference(Home::kAcknowledgedDevicesKey), platform::Json::array({"app-a", "app-b"}));
  EXPECT_EQ(preference(Home::kHasPerformedDeviceSetupKey), platform::Json(true));
  EXPECT_EQ(cards(), (std::vector<std::string>{"content Attic 1", "content Bath 1"}));
  EXPECT_TRUE(home->newDevices().empty());

  // The selection screen had taken the manager's reports: the home hears devices again.
  env.run(Home::kPromptFlowDelay);
  settle();
  // The manager reports to one delegate, and the home takes that place back after the delay.
  // Without this the report of Cellar below would not reach it.
  EXPECT_EQ(manager->delegate(), home);
  report(online("Cellar", "app-c"), contentWithActions({}));
  // Three devices are unlinked, but two have been turned down already, so the prompt is the one
  // for a single new device.
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 4", "content Attic 1", "content Bath 1",
                                               "content Cellar 1"}))
      << "and offers the one it has not offered yet";
}

TEST_F(HalcrestContentViewControllerTest, NoThanksRemembersTheOfferedDevicesForThatUserOnly) {
  const auto attic = online("Attic", "app-a");
  show();
  report(attic, contentWithActions({}));
  discover();
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 2"}));
  EXPECT_EQ(home->promptCardFlow(), Home::kFlowOptIn);
  tap("No thanks");
  EXPECT_EQ(preference(Home::kAcknowledgedDevicesKey), platform::Json::array({"app-a"}));
  EXPECT_EQ(preference(Home::kHasPerformedDeviceSetupKey), platform::Json(true));
  EXPECT_EQ(cards(), (std::vector<std::string>{"content Attic 1"}));
  // Past the delay after which the flow could offer something else, so the missing card below is a
  // decision and not just a matter of time.
  env.run(Home::kPromptFlowDelay);
  settle();
  EXPECT_EQ(home->promptCardType(), Home::kCardNone);
  EXPECT_EQ(home->promptCardFlow(), Home::kFlowOptIn) << "nothing more is offered on this screen";

  // A new home reads the remembered devices from storage. Attic is still known to the manager, so
  // it needs no second `online`, only a new report of its content.
  show();
  report(attic, contentWithActions({}));
  discover();
  EXPECT_TRUE(home->newDevices().empty());
  EXPECT_EQ(cards(), (std::vector<std::string>{"content Attic 1"}));

  // Set directly, without announcing a change, because the next home is made after it and reads
  // the user then.
  services->userID = "user-2";
  show();
  report(attic, contentWithActions({}));
  discover();
  // The second user has no stored dictionary yet, so neither the opt-in nor the refusal of the
  // first user applies.
  EXPECT_EQ(cards(), (std::vector<std::string>{"prompt 2"})) << "offered again to another user";
}

TEST_F(HalcrestContentViewControllerTest,
       ListingFailureOffersRetryAndCancelLeavesForTheDeviceList) {
  failListings();
  services->userID.reset();  // shown without waiting for the listing
  show();
  services->switchUser("user-1");
  retryTheFailedListing();

  // The retry has mended the backend, so the failure is set again for the second half, in which
  // the user gives up instead.
  failListings();
  services->userID.reset();
  show();
  services->switchUser("user-1");
  ASSERT_TRUE(waitFor([&] { return find("Your devices could not be loaded.") != nullptr; }));
  tap("Cancel");
  // Exactly one change of app state, and no further attempt to list.
  EXPECT_EQ(services->appStates, (std::vector<std::int32_t>{5}));
}

// An account's devices listed while the user opens the settings: the listing's error shows over
// the settings and its retry lists them. One that comes once the home has gone leaves the listing
// free to run again should the home come back.
TEST_F(HalcrestContentViewControllerTest, AListingErrorShowsOverTheSettingsPushedOverTheHome) {
  setPreference(Home::kHasPerformedDeviceSetupKey, true);
  show();
  const auto settingsButton = home->navigationItem.get()->rightBarButtonItem();
  ASSERT_TRUE(settingsButton);
  // Set after `show`, whose own listing had to succeed; the one started by the switch below is the
  // first to fail.
  failListings();
  services->switchUser("user-1");
  // Sent right after the switch, without settling in between, so the settings are opening while
  // the listing is still under way.
  settingsButton->sendAction();
  env.run(1);
  const auto settings = navigation->topController();
  ASSERT_TRUE(std::dynamic_pointer_cast<HalcrestSettingsViewController>(settings));
  retryTheFailedListing();
  // The same object is on top, so the retry neither closed the settings nor put others over them.
  EXPECT_EQ(navigation->topController(), settings);

  failListings();
  services->switchUser("user-1");
  // The home leaves the window before the failure arrives, so there is no screen to show the error
  // on.
  env.window->setRootViewController(nullptr);
  settle();
  // Taken after the failed listing has ended, so that later requests can be told from it.
  const auto asked = backend.requestCount();
  EXPECT_FALSE(find("Your devices could not be loaded."));
  // The stack is looked at too, since a dialog could be queued without being visible.
  EXPECT_TRUE(VELModalWindowController::sharedController().modalViewStack().empty());
  serveLinkedDevices({});
  env.window->setRootViewController(navigation);
  services->switchUser("user-1");
  ASSERT_TRUE(waitFor([&] { return home->linkedDevices().has_value(); }));
  // A listing still marked as running would hold back the new one and the count would stay as it
  // was.
  EXPECT_GT(backend.requestCount(), asked);
}

// A link that fails once the user has opened the settings says so over them; retried, it links
// and leaves the user on the settings they opened, without another over them.
// A link that ends while the user is on the settings opened meanwhile leaves them there, and those
// settings, opened when no device was linked, say now what is.
TEST_F(HalcrestContentViewControllerTest, ALinkRetriedOverTheSettingsLeavesTheUserThere) {
  // The failure is routed first, as the helper needs a link that does not succeed while the
  // settings are opened.
  backend.route("POST", kDevicesPath, kbtest::TestHttpServer::Reply::text(500, "down"));
  const auto settings = openTheSettingsWhileTheFirstLinkRuns();
  ASSERT_TRUE(settings);
  ASSERT_TRUE(waitFor(
      [&] { return find("The idle screen could not be added to this device.") != nullptr; }));
  // Mended before the retry, so the second attempt is answered with success.
  backend.route("POST", kDevicesPath, protobufReply(halcrest::UserDeviceAssociationResponse()));
  tap("Try again");
  ASSERT_TRUE(waitFor([&] { return home->promptCardFlow() == Home::kFlowLinked; }));
  env.run(1);
  // A link that succeeds opens the settings when the user is on the home. Here they are open
  // already, and a third controller in this list would be a second settings screen.
  EXPECT_EQ(navigation->viewControllers(), (Controllers{home, settings}));
  EXPECT_EQ(settings->state(), HalcrestSettingsViewController::kStateNormal);
  EXPECT_EQ(preference(Home::kHasPerformedDeviceSetupKey), platform::Json(true));
}

TEST_F(HalcrestContentViewControllerTest, ASlowLinkTellsTheSettingsOpenedMeanwhile) {
  auto slow = protobufReply(halcrest::UserDeviceAssociationResponse());
  // The delay keeps the link under way while the helper opens the settings. The answer itself is a
  // normal success.
  slow.delayMs = 1500;
  backend.route("POST", kDevicesPath, slow);
  const auto settings = openTheSettingsWhileTheFirstLinkRuns();
  ASSERT_TRUE(settings);
  // The state while the link is still running; compared with the check further down, it shows that
  // the open screen was updated and not replaced.
  EXPECT_EQ(settings->state(), HalcrestSettingsViewController::kStateNoLinkedDevice);
  ASSERT_TRUE(waitFor([&] { return home->promptCardFlow() == Home::kFlowLinked; }));
  // Leaves time for another settings screen to be pushed, so that the check below would see it.
  env.run(1);
  EXPECT_EQ(navigation->viewControllers(), (Controllers{home, settings}));
  EXPECT_EQ(settings->state(), HalcrestSettingsViewController::kStateNormal);
  EXPECT_TRUE(find("No Kestrelbox shows your idle screen yet.") == nullptr);
}

TEST_F(HalcrestContentViewControllerTest, CardTapsOpenTheirLinksInAppsOrTheSystemAndAreCounted) {
  setPreference(Home::kHasPerformedDeviceSetupKey, true);
  serveLinkedDevices({"app-k"});
  const auto kitchen = online("Kitchen", "app-k");
  show();
  auto content = contentWithActions({"Share"});
  content.add_secondaryactions()->set_actiontext("Unsafe");
  // Index 1 is the action added on the line above; "Share" is index 0.
  content.mutable_secondaryactions(1)->set_actionurl("file:///etc/passwd");
  report(kitchen, content);
  discover();
  ASSERT_EQ(cards(), (std::vector<std::string>{"content Kitchen 3"}));
  // An ASSERT inside the lambda ends only that call. The last check in it makes sure that the tap
  // leaves no cell selected.
  const auto tapItem = [&](std::int32_t item) {
    const auto cell = home->collectionView()->cellForItemAtIndexPath(platform::IndexPath{0, item});
    ASSERT_TRUE(cell);
    driver.tap(*cell);
    settle();
    EXPECT_TRUE(home->collectionView()->indexPathsForSelectedItems().empty());
  };
  // A reference to the launcher's own list, so the sizes below grow with each link opened.
  const auto& opened = services->launcher->openedUrls();
  tapItem(0);
  ASSERT_EQ(opened.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks that the link
  // begins with the app's scheme in place of the web one.
  EXPECT_EQ(opened[0].rfind("vphotos:", 0), 0u) << opened[0] << ": the app that takes the link";
  tapItem(1);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "https://news.example.com/Share") << "no app takes it: the system";
  tapItem(2);
  EXPECT_EQ(opened.size(), 2u) << "a file link from the backend is not opened";
  const std::int64_t topic = halcrest::PersonalPhoto;
  // Two taps on secondary actions are counted though the second opened nothing: the events count
  // taps, not opened links. Each carries the topic of the card, while showing the home has none.
  EXPECT_EQ(services->events, (std::vector<std::pair<std::int32_t, std::optional<std::int64_t>>>{
                                  {Home::kEventHomeShown, std::nullopt},
                                  {Home::kEventCardTapped, topic},
                                  {Home::kEventSecondaryActionTapped, topic},
                                  {Home::kEventSecondaryActionTapped, topic}}));
}

TEST_F(HalcrestContentViewControllerTest, TheCardShowsThePictureFetchedFromTheContent) {
  const auto png = hometest::pictureData();
  kbtest::TestHttpServer pictures(kbtest::TestHttpServer::Transport::kTls);
  // The picture server uses TLS, and the certificate counts as trusted while this object lives. It
  // has to follow the server, whose certificate it takes.
  kbtest::ScopedTrustedCertificate trust(pictures.certificate());
  kbtest::TestHttpServer::Reply reply;
  reply.headers = {{"Content-Type", "image/png"}};
  reply.body.assign(png.begin(), png.end());
  pictures.route("GET", "/picture.png", reply);

  setPreference(Home::kHasPerformedDeviceSetupKey, true);
  serveLinkedDevices({"app-k"});
  const auto kitchen = online("Kitchen", "app-k");
  show();
  report(kitchen, contentWithActions({}, pictures.url("/picture.png")));
  // The picture is fetched after the content has been reported, so it is waited for on the device
  // before the card is looked at.
  ASSERT_TRUE(waitFor([&] { return kitchen->thumbnailImage() != nullptr; }));
  settle();
  EXPECT_EQ(cards(), (std::vector<std::string>{"content Kitchen 1"}));
  env.window->layoutIfNeeded();
  const auto view =
      std::dynamic_pointer_cast<HalcrestContentView>(driver.findByClass("HalcrestContentView"));
  ASSERT_TRUE(view);
  // Compares the pointers: the card shows the very image the device holds, not one it loaded
  // itself.
  EXPECT_EQ(view->imageView()->image(), kitchen->thumbnailImage());
  const float width = view->bounds().size.width;
  // The test picture is twice as wide as it is high, so it takes half the card's width as its
  // height, rounded to a whole number.
  EXPECT_EQ(view->imageView()->frame().size.height, std::round(width / 2));
}

TEST_F(HalcrestContentViewControllerTest, CallbackHeaderLeadsBackToTheCallerAndClosesItself) {
  show("kestrelbox://x-callback-url/open?x-source=Photos");
  ASSERT_TRUE(home->callbackHeaderView());
  const float height = home->callbackHeaderView()->frame().size.height;
  EXPECT_EQ(height, 39);
  // The header pushes the cards down by its own height instead of covering them.
  EXPECT_EQ(home->collectionView()->frame().origin.y, height);
  EXPECT_EQ(home->callbackHeaderView()->app()->name(), "Photos");
  driver.tap(*home->callbackHeaderView()->titleLabel());
  EXPECT_EQ(services->launcher->openedUrls(), (std::vector<std::string>{"veltraapp://"}))
      << "no x-success: the default return address";
  // The header is removed at the end of its closing animation, and the cards then move back to the
  // top.
  env.run(Home::kHeaderAnimationDuration);
  EXPECT_FALSE(home->callbackHeaderView());
  EXPECT_EQ(home->collectionView()->frame().origin.y, 0);

  show("kestrelbox://x-callback-url/open?x-source=Photos");
  // One second before it would close by itself, so it must be the button that closes it here.
  env.run(Home::kHeaderLifetime - 1);
  ASSERT_TRUE(home->callbackHeaderView());
  driver.tap(*home->callbackHeaderView()->cancelButton());
  env.run(Home::kHeaderAnimationDuration);
  EXPECT_FALSE(home->callbackHeaderView()) << "closed by its button";
  // Still the one link from the first part: closing the header does not lead back to the caller.
  EXPECT_EQ(services->launcher->openedUrls().size(), 1u);

  show("kestrelbox://x-callback-url/open?x-source=Photos");
  env.run(Home::kHeaderLifetime - 1);
  EXPECT_TRUE(home->callbackHeaderView());
  // The remaining second ends the lifetime and the animation follows. Nobody has touched the
  // header this time.
  env.run(1 + Home::kHeaderAnimationDuration);
  EXPECT_FALSE(home->callbackHeaderView());
}

TEST_F(HalcrestContentViewControllerTest, ABackLinkThatIsNotOpenedSaysWhy) {
  struct Case {
    const char* launchURL;
    std::set<std::string> handledSchemes;
    const char* reason;
  };
  // In the first case a program does handle the scheme of the return address, so the refusal is
  // about the kind of link. In the second there is no return address and the default one applies,
  // but the set of handled schemes is empty.
  const std::vector<Case> cases = {
      {"kestrelbox://x-callback-url/home?x-source=Photos&x-success=photos%3A%2F%2Fdone",
       {"photos", "veltraapp"},
       "This kind of link is not opened."},
      {"kestrelbox://x-callback-url/home?x-source=Photos", {}, "No program opens veltraapp links."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launchURL);
    services->launcher->setHandledSchemes(c.handledSchemes);
    show(c.launchURL);
    ASSERT_TRUE(home->callbackHeaderView());
    driver.tap(*home->callbackHeaderView()->titleLabel());
    EXPECT_TRUE(services->launcher->openedUrls().empty());
    env.run(1);
    EXPECT_FALSE(home->callbackHeaderView()) << "the header closes all the same";
    EXPECT_TRUE(find("The link could not be opened."));
    EXPECT_TRUE(find(c.reason));
    // Closed before the next case, which would otherwise find this dialog and pass on the wrong
    // text.
    tap("OK");
    EXPECT_FALSE(find("The link could not be opened."));
  }
}

TEST_F(HalcrestContentViewControllerTest, CardsSpanThePhoneInEveryOrientation) {
  expectCardsAcrossTheScreenAsItTurns();
}

// Runs the inherited helpers under the tablet profile, which has to reach the base constructor
// because the environment is built from it.
class PadHalcrestContentViewControllerTest : public HalcrestContentViewControllerTest {
 protected:
  PadHalcrestContentViewControllerTest()
      : HalcrestContentViewControllerTest(platform::PlatformProfile::pad()) {}
};

TEST_F(PadHalcrestContentViewControllerTest, CardsSpanTheTabletInEveryOrientation) {
  expectCardsAcrossTheScreenAsItTurns();
}

// The home drawn with the real text engine and the pinned fonts, against reference pictures.
class HalcrestHomeSnapshotTest : public HalcrestContentViewControllerTest {
 protected:
  explicit HalcrestHomeSnapshotTest(
      platform::PlatformProfile profile = platform::PlatformProfile::phone())
      : HalcrestContentViewControllerTest(std::move(profile)) {
    // The pictures come from a TLS server of their own, apart from the backend, as in the test of
    // the fetched picture.
    const auto png = hometest::pictureData();
    kbtest::TestHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "image/png"}};
    reply.body.assign(png.begin(), png.end());
    pictures.route("GET", "/picture.png", reply);
  }

  void expectSnapshot(const std::string& name) {
    // Lets running animations come to rest first, so that the same state is compared each time.
    env.run(1);
    const auto result =
        driver.compareSnapshot(std::filesystem::path(IDLE_SCREEN_UI_SNAPSHOT_DIR) / name);
    EXPECT_TRUE(result.matches()) << result.message();
  }

  // Replaces the text engine while the fixture lives, since the reference pictures show real text.
  // As a member of the derived fixture it is made after the window and before any home is shown.
  platform::ScopedTextEngine pango{platform::PangoTextEngine::create()};
  kbtest::TestHttpServer pictures{kbtest::TestHttpServer::Transport::kTls};
  // Declared after `pictures`, because it is built from that server's certificate.
  kbtest::ScopedTrustedCertificate trust{pictures.certificate()};
};

TEST_F(HalcrestHomeSnapshotTest, CardsInLandscape) {
  // The helper returns once both pictures are on their devices, so the snapshot does not depend on
  // how fast they load.
  showCardsInLandscape(pictures.url("/picture.png"));
  expectSnapshot("home-landscape.png");
}

class PadHalcrestHomeSnapshotTest : public HalcrestHomeSnapshotTest {
 protected:
  PadHalcrestHomeSnapshotTest() : HalcrestHomeSnapshotTest(platform::PlatformProfile::pad()) {}
};

// The same cards under the tablet profile have a reference picture of their own, because the size
// of the screen changes the layout.
TEST_F(PadHalcrestHomeSnapshotTest, CardsInLandscape) {
  showCardsInLandscape(pictures.url("/picture.png"));
  expectSnapshot("home-landscape-pad.png");
}

}  // namespace
