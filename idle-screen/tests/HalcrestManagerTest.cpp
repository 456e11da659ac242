/*
 * Drives HalcrestManager over HTTP to a test server and checks the requests it sends, the answers
 * its handlers get and the state it keeps. The base fixture routes default protobuf replies and
 * then builds the manager from injected fakes. A test swaps a route where it needs to, calls the
 * manager, turns the main run loop until a handler or flag reports, and reads back the recorded
 * requests. A reply has to be routed before the request that needs it arrives. The second fixture
 * adds a fake device and plays the scanner by calling the discovery callbacks itself.
 */
#include "idle-screen/HalcrestManager.h"

#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "idle-screen/UserSettingsLookup.h"
#include "idle-screen/tests/IdleScreenTestSupport.h"
#include "platform/core/Clock.h"
#include "tests/fixtures/FakeDialDevice.h"

namespace {

using idletest::protobufReply;
using idletest::waitFor;
using Request = kbtest::TestHttpServer::Request;

constexpr const char* kSettingsPath = "/plix/kestrelbox/home/settings/new";
constexpr const char* kMetadataPath = "/plix/kestrelbox/home/settings/metadata";
constexpr const char* kDevicesPath = "/plix/kestrelbox/home/devices";
constexpr const char* kContentPath = "/plix/kestrelbox/home/gsse";

// The lookup helper adds the entry when the id is missing, so the message holds exactly one
// setting and tests can read it as usersetting(0).
halcrest::UserSettings settingsWith(int32_t id, bool enabled) {
  halcrest::UserSettings settings;
  halcrest::setEnabledForSettingId(settings, enabled, id);
  return settings;
}

// Keeps the two callbacks instead of answering the alert, so a failed save stays undecided until
// the test runs one. A test waits for the alert by polling for a non-null retry.
class RecordingAlerts : public HalcrestAlertPresenter {
 public:
  void showSettingsSavingError(std::function<void()> cancel, std::function<void()> retry) override {
    this->cancel = std::move(cancel);
    this->retry = std::move(retry);
  }
  std::function<void()> cancel, retry;
};

// Turns each callback into text in arrival order, so one vector comparison checks kind, device
// name, order and the absence of extra events. A device without a name leaves that part empty.
class RecordingDelegate : public HalcrestManagerDelegate {
 public:
  void halcrestDeviceDidComeOnline(const std::shared_ptr<HalcrestPlixDevice>& d) override {
    events.push_back("online " + d->friendlyName().value_or(""));
  }
  void halcrestDeviceDidGoOffline(const std::shared_ptr<HalcrestPlixDevice>& d) override {
    events.push_back("offline " + d->friendlyName().value_or(""));
  }
  void halcrestDeviceContentChanged(const std::shared_ptr<HalcrestPlixDevice>& d) override {
    events.push_back("changed " + d->friendlyName().value_or(""));
  }
  std::vector<std::string> events;
};

// A manager against a fake backend on loopback, with no discovery of its own.
class HalcrestManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    serveSettings(settingsWith(halcrest::WeatherId, true));
    halcrest::UserSettingMetadataResponse metadata;
    metadata.mutable_usersettingmetadata()->set_title("Idle screen");
    backend.route("GET", kMetadataPath, protobufReply(metadata));
    backend.route("POST", kSettingsPath, protobufReply(halcrest::UserSettingsResponse()));
    backend.route("POST", kDevicesPath, protobufReply(halcrest::UserDeviceAssociationResponse()));
    backend.route("GET", kDevicesPath, protobufReply(halcrest::PlixDeviceUserInfoResponse()));

    HalcrestManager::Dependencies dependencies;
    dependencies.userFetchers = user;
    dependencies.alertPresenter = alerts;
    // The request paths begin with a slash, so the one ending the server's URL is removed; keeping
    // it would double the slash and give a path other than the routed one.
    auto origin = backend.url("/");
    origin.pop_back();
    dependencies.backend.origins.fill(origin);
    dependencies.scannerFactory = [] { return nullptr; };
    dependencies.notificationCenter = &center;
    manager = HalcrestManager::create(std::move(dependencies));
    manager->setDelegate(delegate);
  }

  // Routing the same method and path again replaces the reply, so a test can call this midway to
  // change what the next GET returns.
  void serveSettings(const halcrest::UserSettings& settings) {
    halcrest::UserSettingsResponse response;
    *response.mutable_usersettings() = settings;
    backend.route("GET", kSettingsPath, protobufReply(response));
  }
  // Compares the path without its query; tests that care about the query check target instead. The
  // copies keep the backend's order, which lets a test tell the first POST from the second by
  // index.
  std::vector<Request> requestsTo(const std::string& method, const std::string& path) const {
    std::vector<Request> found;
    for (const auto& request : backend.requests())
      if (request.method == method && request.path == path) found.push_back(request);
    return found;
  }
  // Loads the settings and waits for the answer.
  void load() {
    bool done = false;
    manager->loadSettingsWithCompletionHandler([&](const auto&, const auto&, const auto& error) {
      EXPECT_FALSE(error);
      done = true;
    });
    // A failed ASSERT in a helper leaves just the helper, so the calling test would carry on
    // without loaded settings.
    ASSERT_TRUE(waitFor([&] { return done; }));
  }
  // Lets fetches that were started reach the backend.
  void settle() {
    // The condition is always false, so the loop turns for the full 0.3 seconds. Tests call this
    // before checking that something did not happen, to give an unwanted request or callback time
    // to show up.
    platform::RunLoop::main().runUntil([] { return false; }, 0.3, 0.01);
  }

  kbtest::TestHttpServer backend;
  // The manager is given a plain pointer to this center, so it is declared before the manager:
  // members are destroyed in reverse order.
  platform::NotificationCenter center;
  std::shared_ptr<idletest::FakeUserFetchers> user = std::make_shared<idletest::FakeUserFetchers>();
  std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<HalcrestManager> manager;
};

TEST_F(HalcrestManagerTest, LoadFetchesSettingsAndMetadataInTheUsersLanguageThenAnswersHeld) {
  std::optional<halcrest::UserSettings> settings;
  std::optional<halcrest::UserSettingMetadata> metadata;
  manager->loadSettingsWithCompletionHandler([&](const auto& s, const auto& m, const auto& e) {
    EXPECT_FALSE(e);
    settings = s;
    metadata = m;
  });
  ASSERT_TRUE(waitFor([&] { return settings.has_value(); }));
  ASSERT_TRUE(halcrest::settingWithSettingId(*settings, halcrest::WeatherId));
  EXPECT_EQ(metadata->title(), "Idle screen");
  const auto language = plx_preferredLanguageCode();
  for (const auto* path : {kSettingsPath, kMetadataPath}) {
    const auto requests = requestsTo("GET", path);
    ASSERT_EQ(requests.size(), 1u) << path;
    EXPECT_EQ(requests[0].target, std::string(path) + "?hl=" + language);
    EXPECT_EQ(requests[0].header("Accept"), "application/protobuf");
  }

  bool answered = false;
  manager->loadSettingsWithCompletionHandler(
      [&](const auto& s, const auto&, const auto&) { answered = s.has_value(); });
  EXPECT_FALSE(answered);  // on a later turn, never inside the call
  ASSERT_TRUE(waitFor([&] { return answered; }));
  // Still the two GETs of the first load, so the second answer came without a fetch.
  EXPECT_EQ(backend.requestCount(), 2u);
}

TEST_F(HalcrestManagerTest, UnparsableAnswerEndsTheLoadWithCannotParse) {
  // Bytes with the high bit set form an unfinished varint, so protobuf cannot parse the body even
  // though the status is 200. The metadata route still answers normally.
  backend.route("GET", kSettingsPath, kbtest::TestHttpServer::Reply::text(200, "\xff\xff\xff"));
  std::optional<platform::Error> error;
  manager->loadSettingsWithCompletionHandler(
      [&](const auto&, const auto&, const auto& e) { error = e; });
  ASSERT_TRUE(waitFor([&] { return error.has_value(); }));
  EXPECT_EQ(error->code(), -1017);
  EXPECT_FALSE(manager->settings());
}

// The delay counts from the first save, not the latest. With saves at 0 and 0.2 seconds, nothing
// is sent at 0.49 and one POST goes out by 0.51; a delay restarted by the second save would end at
// 0.7 and fail the test.
TEST_F(HalcrestManagerTest, SavesAreGroupedIntoOnePostHalfASecondAfterTheFirst) {
  platform::ScopedManualClock clock;
  manager->saveSettings(settingsWith(halcrest::NewsId, false));
  platform::RunLoop::main().runFor(0.2);
  manager->saveSettings(settingsWith(halcrest::NewsId, true));
  platform::RunLoop::main().runFor(0.29);
  // This relies on settle leaving the manual clock alone: 0.49 plus 0.3 would pass the half second
  // and trigger the save.
  settle();
  EXPECT_TRUE(requestsTo("POST", kSettingsPath).empty());

  platform::RunLoop::main().runFor(0.02);
  ASSERT_TRUE(waitFor([&] { return !manager->saveSettingsInProgress(); }));
  const auto posts = requestsTo("POST", kSettingsPath);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].header("Content-Type"), "application/protobuf");
  halcrest::UpdateUserSettingsRequest sent;
  ASSERT_TRUE(sent.ParseFromString(posts[0].body));
  // The first save said false and the second true, so the body has to be built from the later
  // settings, not from those that started the delay.
  EXPECT_TRUE(sent.usersettings().usersetting(0).enabled());
  EXPECT_EQ(sent.modifiedsettingid_size(), 0);
}

TEST_F(HalcrestManagerTest, FailedSaveWaitsForRetryWhichSendsTheLatestSettings) {
  backend.route("POST", kSettingsPath, kbtest::TestHttpServer::Reply::text(500, "down"));
  manager->saveSettings(settingsWith(halcrest::NewsId, false));
  ASSERT_TRUE(waitFor([&] { return alerts->retry != nullptr; }));
  // The save still counts as in progress while the alert waits for a choice.
  EXPECT_TRUE(manager->saveSettingsInProgress());
  manager->saveSettings(settingsWith(halcrest::NewsId, true));
  settle();
  EXPECT_EQ(requestsTo("POST", kSettingsPath).size(), 1u);

  // The backend has to recover before retry runs, or the second POST would fail as well and the
  // save would stay in progress.
  backend.route("POST", kSettingsPath, protobufReply(halcrest::UserSettingsResponse()));
  alerts->retry();
  ASSERT_TRUE(waitFor([&] { return !manager->saveSettingsInProgress(); }));
  const auto posts = requestsTo("POST", kSettingsPath);
  ASSERT_EQ(posts.size(), 2u);
  halcrest::UpdateUserSettingsRequest sent;
  ASSERT_TRUE(sent.ParseFromString(posts[1].body));
  EXPECT_TRUE(sent.usersettings().usersetting(0).enabled());
}

TEST_F(HalcrestManagerTest, SignInChangeCancelsAPendingSaveAndEmptySettingsAreNeverSent) {
  platform::ScopedManualClock clock;
  manager->saveSettings(settingsWith(halcrest::NewsId, true));
  // The sign-in change drops the waiting save together with the held settings; otherwise choices
  // made under one account would be posted under the next.
  center.post(HalcrestUserFetchers::kSignInStateChangeNotification);
  EXPECT_FALSE(manager->settings());
  // One second is past the half-second delay, so a save that survived the sign-in change would be
  // sent here. The same wait follows the empty save.
  platform::RunLoop::main().runFor(1);
  manager->saveSettings(halcrest::UserSettings());
  platform::RunLoop::main().runFor(1);
  settle();
  EXPECT_TRUE(requestsTo("POST", kSettingsPath).empty());
  EXPECT_FALSE(manager->saveSettingsInProgress());
  EXPECT_FALSE(manager->settingsNeedSaving());
}

TEST_F(HalcrestManagerTest, ALoadUnderWayWhenTheSignInChangesAnswersForTheNewSignIn) {
  std::optional<halcrest::UserSettings> answered;
  int answers = 0;
  manager->loadSettingsWithCompletionHandler([&](const auto& s, const auto&, const auto& e) {
    EXPECT_FALSE(e);
    answered = s;
    ++answers;
  });
  // The first fetch is for the account that was signed in; the new one has other settings.
  center.post(HalcrestUserFetchers::kSignInStateChangeNotification);
  serveSettings(settingsWith(halcrest::NewsId, true));
  ASSERT_TRUE(waitFor([&] { return answers > 0; }));
  // The wait above ends at the first answer; this leaves time for a wrong second one, from the
  // earlier fetch, before the count is checked.
  settle();
  EXPECT_EQ(answers, 1);
  ASSERT_TRUE(answered && halcrest::settingWithSettingId(*answered, halcrest::NewsId));
  EXPECT_FALSE(halcrest::settingWithSettingId(*answered, halcrest::WeatherId));
  // One GET belongs to the old sign-in and one to the new, yet the caller sees a single answer.
  EXPECT_EQ(requestsTo("GET", kSettingsPath).size(), 2u);
  ASSERT_TRUE(manager->settings());
  EXPECT_TRUE(halcrest::settingWithSettingId(*manager->settings(), halcrest::NewsId));
}

TEST_F(HalcrestManagerTest, ReloadsEveryFiveMinutesAndPostsWhatChanged) {
  platform::ScopedManualClock clock;
  load();
  std::vector<halcrest::UserSettings> posted;
  const auto token = center.addObserver(kHalcrestSettingsChanged, [&](const auto& note) {
    EXPECT_EQ(note.template senderAs<HalcrestManager>(), manager.get());
    ASSERT_TRUE(note.template userInfoValue<halcrest::UserSettingMetadata>(
        kHalcrestSettingMetadataChangedKey));
    posted.push_back(
        *note.template userInfoValue<halcrest::UserSettings>(kHalcrestSettingsChangedKey));
  });
  serveSettings(settingsWith(halcrest::ArtId, true));
  // 299 seconds is just short of the 300-second period, so the sole GET is still the one from
  // load; one more second brings the reload.
  platform::RunLoop::main().runFor(299);
  settle();
  EXPECT_EQ(requestsTo("GET", kSettingsPath).size(), 1u);

  platform::RunLoop::main().runFor(1);
  ASSERT_TRUE(waitFor([&] { return posted.size() == 1; }));
  EXPECT_TRUE(halcrest::settingWithSettingId(posted[0], halcrest::ArtId));
  EXPECT_TRUE(halcrest::settingWithSettingId(*manager->settings(), halcrest::ArtId));

  // An unchanged answer posts nothing.
  platform::RunLoop::main().runFor(300);
  // Metadata is fetched along with the settings: once by load, once at 300 seconds and once at
  // 600, so a third GET means that the second reload went out.
  ASSERT_TRUE(waitFor([&] { return requestsTo("GET", kMetadataPath).size() == 3; }));
  settle();
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(HalcrestManagerTest, AssociationSendsTheDeviceWithTheScopesOfTheState) {
  // No device has been discovered, so the lookup makes an offline record that carries the given id
  // and name.
  const auto placeholder = manager->findDeviceWithAppID("app-9", "Kitchen");
  EXPECT_FALSE(placeholder->online());
  struct Case {
    int state;
    size_t scopes;
  };
  for (const auto c : {Case{HalcrestManager::kLink, 1}, Case{HalcrestManager::kUnlink, 2}}) {
    // The outer optional says that the handler ran and the inner one holds its error, so success
    // can be told from no answer yet.
    std::optional<std::optional<platform::Error>> result;
    manager->updateDevice(placeholder, c.state, [&](const auto& error) { result = error; });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    ASSERT_EQ(user->scopeRequests.back().size(), c.scopes);
    EXPECT_TRUE(user->scopeRequests.back()[0].ends_with("/accounts/OAuthLogin"));
    const auto posted = requestsTo("POST", kDevicesPath).back();
    EXPECT_EQ(posted.target, std::string(kDevicesPath) + "?e=RuvoUserTopicSettings");
    halcrest::UserDeviceAssociationRequest sent;
    ASSERT_TRUE(sent.ParseFromString(posted.body));
    // The state goes out unchanged as the mode number, so the manager's constants have to match
    // the schema's values.
    EXPECT_EQ(sent.mode(), c.state);
    EXPECT_EQ(sent.plixdeviceid(), "app-9");
    EXPECT_EQ(sent.friendlyname(), "Kitchen");
  }
  EXPECT_TRUE(user->scopeRequests.back()[1].ends_with("/auth/grants.audit"));
  // An offline placeholder is not told to refresh.
  EXPECT_TRUE(manager->pendingRefreshRequests().empty());

  user->refuseScopes = true;
  const auto before = backend.requestCount();
  std::optional<platform::Error> refused;
  manager->linkDevice(placeholder, [&](const auto& error) { refused = error; });
  // There is no wait here, so with scopes refused the handler has to run inside linkDevice, before
  // it returns.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->domain(), kHalcrestErrorDomain);
  settle();
  EXPECT_EQ(backend.requestCount(), before);
}

TEST_F(HalcrestManagerTest, LinkedDevicesComeBackAsPlaceholdersWithTheirLinkTime) {
  halcrest::PlixDeviceUserInfoResponse linked;
  auto* info = linked.add_plixdeviceuserinfo();
  info->set_plixdeviceid("app-1");
  info->set_friendlyname("Den");
  // Milliseconds in the message become seconds on the device: 1500 gives 1.5.
  info->set_timelinkedwithuserms(1500);
  // This entry has an id and nothing else; its missing link time has to stay absent instead of
  // turning into 0.
  linked.add_plixdeviceuserinfo()->set_plixdeviceid("app-2");
  backend.route("GET", kDevicesPath, protobufReply(linked));
  std::optional<std::vector<std::shared_ptr<HalcrestPlixDevice>>> devices;
  manager->listLinkedDevicesWithCompletion([&](const auto& d, const auto& e) {
    EXPECT_FALSE(e);
    devices = d;
  });
  ASSERT_TRUE(waitFor([&] { return devices.has_value(); }));
  ASSERT_EQ(devices->size(), 2u);
  EXPECT_EQ((*devices)[0]->appDeviceID(), "app-1");
  EXPECT_EQ((*devices)[0]->friendlyName(), "Den");
  EXPECT_EQ((*devices)[0]->timeLinkedWithUser(), 1.5);
  EXPECT_FALSE((*devices)[0]->online());
  EXPECT_EQ((*devices)[1]->timeLinkedWithUser(), std::nullopt);
}

TEST_F(HalcrestManagerTest, AlbumsPageCarriesTheEscapedResumeToken) {
  halcrest::PersonalAlbumsResponse page;
  auto* album = page.add_albummetadata();
  album->set_albumid(42);
  album->set_albumname("Trip");
  album->set_numberofphotos(7);
  album->set_bannerimageurl("https://photos.veltra.com/b.jpg");
  backend.route("GET", "/plix/kestrelbox/home/albums", protobufReply(page));
  std::optional<std::vector<Album>> albums;
  // The token contains characters that have a meaning in a query. Escaped, it becomes
  // a%20b%26e%3Dx; sent as it stands, it would end at the ampersand and add a second e parameter.
  manager->listAlbumsWithContinuationToken("a b&e=x", [&](const auto& a, const auto& e) {
    EXPECT_FALSE(e);
    albums = a;
  });
  ASSERT_TRUE(waitFor([&] { return albums.has_value(); }));
  ASSERT_EQ(albums->size(), 1u);
  EXPECT_EQ((*albums)[0],
            (Album{"Trip", 42, "7", platform::Url::parse("https://photos.veltra.com/b.jpg")}));
  EXPECT_EQ(backend.requests().back().target,
            "/plix/kestrelbox/home/albums?banner-image-width=160&banner-image-height=120"
            "&e=RuvoUserTopicSettings&resume-token=a%20b%26e%3Dx");
}

TEST_F(HalcrestManagerTest, HomeScreenContentComesFromTheBackendData) {
  halcrest::GetSecondScreenExperienceResponse content;
  content.set_title("Sunset over the bay");
  content.set_primaryactionurl("https://www.veltra.com/photo");
  backend.route("POST", kContentPath, protobufReply(content));
  std::optional<halcrest::GetSecondScreenExperienceResponse> answer;
  manager->loadHalcrestContentFromData("opaque-123", [&](const auto& c, const auto& e) {
    EXPECT_FALSE(e);
    answer = c;
  });
  ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->title(), "Sunset over the bay");
  // The reply leaves the topic type unset, so this reads the schema default.
  EXPECT_EQ(answer->topictype(), halcrest::Curated);
  const auto posted = backend.requests().back();
  EXPECT_EQ(posted.target, std::string(kContentPath) + "?rt=b&e=RuvoSecondScreenExperience");
  halcrest::GetSecondScreenExperienceRequest sent;
  ASSERT_TRUE(sent.ParseFromString(posted.body));
  EXPECT_EQ(sent.applicationid(), "E8C28D3C");
  EXPECT_EQ(sent.backenddata(), "opaque-123");
  EXPECT_FALSE(sent.has_languagecode());

  backend.route("POST", kContentPath, kbtest::TestHttpServer::Reply::text(503, "busy"));
  std::optional<platform::Error> error;
  manager->loadHalcrestContentFromData("x", [&](const auto& c, const auto& e) {
    EXPECT_FALSE(c);
    error = e;
  });
  ASSERT_TRUE(waitFor([&] { return error.has_value(); }));
}

// Discovery through the device's set-up API.
class HalcrestManagerDevicesTest : public HalcrestManagerTest {
 protected:
  void SetUp() override {
    HalcrestManagerTest::SetUp();
    answerAppDeviceID("app-1");
  }
  // The id is pasted into the JSON as it stands, so it must not contain quotes or backslashes.
  void answerAppDeviceID(const std::string& id) {
    kbtest::TestHttpServer::Reply reply = kbtest::TestHttpServer::Reply::text(
        200, R"({"app_device_id":")" + id + R"("})", "application/json");
    device.server().route("POST", "/setup/get_app_device_id", reply);
  }
  // Each call makes a new object with the same device id, so the manager has to recognise a device
  // by its id and not by the pointer.
  std::shared_ptr<PLXDevice> scanned(const std::string& name = "Living Room") {
    auto found = std::make_shared<PLXDevice>(device.address(), 1);  // nothing listens there
    found->setDeviceID(device.deviceID());
    found->setFriendlyName(name);
    return found;
  }
  kbtest::FakeDialDevice device;
};

TEST_F(HalcrestManagerDevicesTest, OnlineDeviceGetsOneRecordAndRenamesKeepItsMonitor) {
  manager->startMonitoring();
  manager->deviceDidComeOnline(scanned());
  ASSERT_TRUE(waitFor([&] { return manager->devices().size() == 1; }));
  const auto record = manager->devices()[0];
  EXPECT_EQ(record->appDeviceID(), "app-1");
  EXPECT_TRUE(record->online());
  EXPECT_EQ(record->servicePort(), 1u);
  const auto monitor = manager->monitorForDeviceID(device.deviceID());
  ASSERT_NE(monitor, nullptr);

  // Seen again under a new name: renamed in place, nothing doubled.
  manager->deviceDidComeOnline(scanned("Den"));
  // Once no request is pending, a second lookup has had its chance to finish, so a doubled record
  // would show in the counts below.
  ASSERT_TRUE(waitFor([&] { return manager->pendingRequestCount() == 0; }));
  manager->deviceDidChange(scanned("DEN"));  // case only
  // The comparison is exact: the rename to Den gives one change, while DEN differs just in case
  // and gives none.
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"online Living Room", "changed Den"}));
  EXPECT_EQ(manager->devices().size(), 1u);
  EXPECT_EQ(manager->monitorCount(), 1u);
  EXPECT_EQ(manager->monitorForDeviceID(device.deviceID()), monitor);

  manager->deviceDidGoOffline(scanned("Den"));
  EXPECT_FALSE(record->online());
  EXPECT_TRUE(manager->devices().empty());
  EXPECT_EQ(manager->monitorCount(), 0u);
  EXPECT_EQ(monitor->delegate(), nullptr);
}

TEST_F(HalcrestManagerDevicesTest, PendingAppDeviceIDRequestOfADeviceGoneOfflineIsCancelled) {
  kbtest::TestHttpServer::Reply slow =
      kbtest::TestHttpServer::Reply::text(200, R"({"app_device_id":"app-1"})", "application/json");
  slow.delayMs = 200;
  device.server().route("POST", "/setup/get_app_device_id", slow);
  manager->deviceDidComeOnline(scanned());
  // The device has received the request at this point, so going offline now hits a request in
  // flight.
  ASSERT_TRUE(waitFor([&] { return device.server().requestCount() == 1; }));
  manager->deviceDidGoOffline(scanned());
  EXPECT_EQ(manager->pendingRequestCount(), 0u);
  // 0.6 seconds is well past the 200 ms answer, so a request that was not cancelled would have
  // added a record by now.
  platform::RunLoop::main().runUntil([] { return false; }, 0.6, 0.01);
  EXPECT_TRUE(manager->devices().empty());
  // The device was never announced as online, so no offline event is due either.
  EXPECT_TRUE(delegate->events.empty());
}

}  // namespace
