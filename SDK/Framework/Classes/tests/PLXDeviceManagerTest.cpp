/*
 * Drives a PLXDeviceManager over loopback sockets against a FakeReceiver and checks three records
 * of each run: the lines its delegates were told, the messages the receiver got, and the log. A
 * run usually connects, waits for the first status to be reported, empties the recorded events and
 * then acts, so that a later comparison covers just the step under test. Main run loop and manual
 * clock belong together here: waits let socket traffic through until a condition holds, while
 * runFor moves time past handshake, authentication, heartbeat and reconnect limits.
 */
#include "SDK/Framework/Classes/PLXDeviceManager.h"

#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "platform/core/ApplicationLifecycle.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "tests/fixtures/RecordingLogger.h"
#include "tests/fixtures/TcpTestPeer.h"
#include "tests/fixtures/simdevice/FakeReceiver.h"

namespace {

using namespace kbtest;

// An absent error becomes "nil", so the expected lines can tell a requested end ("disconnected
// nil") from one with a cause ("disconnected 1").
std::string codeOf(const std::optional<platform::Error>& error) {
  return error ? std::to_string(error->code()) : "nil";
}

// Everything the manager told its owner, one line per callback.
class RecordingManagerDelegate : public PLXDeviceManagerDelegate,
                                 public PLXDeviceManagerDelegateInternal {
 public:
  void deviceManagerDidConnect(PLXDeviceManager&) override { add("connected"); }
  void deviceManagerDidFailToConnectWithError(PLXDeviceManager&,
                                              const std::optional<platform::Error>& e) override {
    add("failed " + codeOf(e));
  }
  void deviceManagerDidDisconnectWithError(PLXDeviceManager&,
                                           const std::optional<platform::Error>& e) override {
    add("disconnected " + codeOf(e));
  }
  void deviceManagerDidSuspendConnectionWithReason(PLXDeviceManager&, std::int32_t r) override {
    add("suspended " + std::to_string(r));
  }
  // The flag says whether the application was joined again as part of the reconnect; the two
  // wordings keep a bare reconnect from passing as a rejoin.
  void deviceManagerDidResumeConnection(PLXDeviceManager&, bool rejoined) override {
    add(rejoined ? "resumed rejoined" : "resumed");
  }
  void deviceManagerDidConnectToPlixApplication(PLXDeviceManager&,
                                                const PLXApplicationMetadata& metadata,
                                                const std::optional<std::string>& session,
                                                bool launched) override {
    // The session is optional: a repeated launch of the connected application is answered without
    // one and reads "app A1 nil joined".
    add("app " + metadata.applicationID().value_or("?") + " " + session.value_or("nil") +
        (launched ? " launched" : " joined"));
  }
  void deviceManagerDidFailToConnectToApplicationWithError(PLXDeviceManager&,
                                                           const platform::Error& e) override {
    add("app failed " + codeOf(e));
  }
  void deviceManagerDidDisconnectFromApplicationWithError(
      PLXDeviceManager&, const std::optional<platform::Error>& e) override {
    add("app disconnected " + codeOf(e));
  }
  void deviceManagerDidFailToStopApplicationWithError(PLXDeviceManager&,
                                                      const platform::Error& e) override {
    add("stop failed " + codeOf(e));
  }
  void deviceManagerDidReceiveApplicationMetadata(
      PLXDeviceManager&, const std::optional<PLXApplicationMetadata>& m) override {
    add("metadata " + (m ? m->applicationID().value_or("?") : "nil"));
  }
  void deviceManagerDidReceiveApplicationStatusText(PLXDeviceManager&,
                                                    const std::optional<std::string>& t) override {
    add("text " + t.value_or("nil"));
  }
  void deviceManagerVolumeDidChangeToLevel(PLXDeviceManager&, float level, bool muted) override {
    add(platform::format("volume %@ %@", level, muted ? "muted" : "unmuted"));
  }
  void deviceManagerDidReceiveActiveInputStatus(PLXDeviceManager&, std::int32_t s) override {
    add("input " + std::to_string(s));
  }
  void deviceManagerDidReceiveStandbyStatus(PLXDeviceManager&, std::int32_t s) override {
    add("standby " + std::to_string(s));
  }
  void deviceManagerDidUpdateStatus(PLXDeviceManager&) override { add("updated"); }

  void add(const std::string& event) { events.push_back(event); }
  // Searches what has been recorded since the last take(), in any position. Order and absence of
  // extra events are checked by comparing the whole list.
  bool saw(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  // Hands over the recorded events and leaves the list empty, so the next comparison starts from
  // nothing.
  Strings take() { return std::exchange(events, {}); }
  Strings events;
};

// A channel of the application under test.
class AppChannel : public PLXPlixChannel {
 public:
  AppChannel() : PLXPlixChannel(kAppNamespace) {}
  void didReceiveTextMessage(const std::string& message) override { texts.push_back(message); }
  void didReceiveBinaryMessage(std::span<const std::uint8_t> message) override {
    // The prefix keeps a binary message from comparing equal to a text message with the same
    // content.
    texts.push_back("binary " + textOf(message));
  }
  Strings texts;
};

// Fixture with one receiver and one manager that is wired but not yet connected. Member order
// matters: the clock exists before anything that may read the time, the receiver before the device
// that needs its port, the device before the manager. Destruction runs the other way, so the
// receiver outlives the fixture's own reference to the manager.
class PLXDeviceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PLXLogger::sharedInstance().setDelegate(log);
    manager->setDelegate(delegate);
    // The same object serves both delegate interfaces, which puts public and internal callbacks
    // into one list in the order they came.
    manager->setInternalDelegate(delegate);
    manager->addChannel(appChannel);
  }
  // The logger is a shared instance that outlives the test, so this test's recorder is detached
  // before the next test starts.
  void TearDown() override { PLXLogger::sharedInstance().setDelegate(nullptr); }

  // Runs the main loop until the condition holds, with a limit of 10 seconds. The result must be
  // checked, since a time-out shows up just as false.
  bool waitFor(const std::function<bool()>& condition) {
    return platform::RunLoop::main().runUntil(condition, 10);
  }
  bool waitForEvent(const std::string& event) {
    // An event recorded earlier satisfies this at once. A test that waits for the same text a
    // second time has to call take() in between.
    return waitFor([&] { return delegate->saw(event); });
  }
  bool waitForPeer(const std::string& line) {
    return waitFor([&] { return peer.saw(line); });
  }
  // Connected, with the answer to the first status request taken.
  void connectAndSettle() {
    manager->connect();
    // "updated" closes the report of a status, so once it is there the whole first report has been
    // recorded and take() removes it in one go. Request id 1 is spent by then, and the next
    // request gets 2.
    ASSERT_TRUE(waitForEvent("updated"));
    delegate->take();
  }

  // Connected to the application "A1" that was already running, nothing left to report.
  void connectAndJoinRunningApp() {
    // Set before connecting, so the application is already running when the first status is asked
    // for. A default App is the one reported as A1 with session S1 and transport T1.
    peer.running = FakeReceiver::App{};
    connectAndSettle();
    manager->joinApplication(std::nullopt);
    ASSERT_TRUE(waitForEvent("app A1 S1 joined"));
    // The delegate line comes from the manager, this one from the receiver's side of the socket.
    // Waiting for both means no message of the join is still under way when the test goes on.
    ASSERT_TRUE(waitForPeer("CONNECT T1"));
    delegate->take();
  }

  platform::ScopedManualClock clock;
  FakeReceiver peer;
  std::shared_ptr<PLXDevice> device = std::make_shared<PLXDevice>("127.0.0.1", peer.port());
  // No notification center is passed in, which is why the background test posts to the default
  // one.
  std::shared_ptr<PLXDeviceManager> manager = PLXDeviceManager::create(device, "com.example");
  std::shared_ptr<RecordingManagerDelegate> delegate = std::make_shared<RecordingManagerDelegate>();
  std::shared_ptr<AppChannel> appChannel = std::make_shared<AppChannel>();
  std::shared_ptr<kbtest::RecordingLogger> log = std::make_shared<kbtest::RecordingLogger>();
};

TEST_F(PLXDeviceManagerTest, ConnectsThroughAuthenticationAndReportsTheFirstStatusInFull) {
  manager->connect();
  // connect() returns with the attempt still under way; the result arrives later through the
  // delegate.
  EXPECT_TRUE(manager->isConnecting());
  ASSERT_TRUE(waitForEvent("updated"));
  EXPECT_TRUE(manager->isConnected());
  // Nothing was known before the first status, so each value is reported, even the absent metadata
  // and text. Later statuses are compared with these values.
  EXPECT_EQ(delegate->take(), (Strings{"connected", "metadata nil", "text nil",
                                       "volume 0.5 unmuted", "input 1", "standby 0", "updated"}));
  // The receiver's own channel is opened before the status is requested, and the request carries
  // id 1, the first id of a connection.
  EXPECT_EQ(peer.received, (Strings{"CONNECT receiver-0", "GET_STATUS 1"}));
  for (const auto& source : peer.sourceIDs) EXPECT_EQ(source, manager->sourceID());

  // Unasked statuses report only what changed.
  peer.broadcastStatus();
  // The broadcast before this repeats the reported values and must add no line. Had it done so, a
  // second "updated" would stand in the list compared below.
  peer.volume = 0.25f;
  peer.broadcastStatus();
  ASSERT_TRUE(waitForEvent("updated"));
  EXPECT_EQ(delegate->take(), (Strings{"volume 0.25 unmuted", "updated"}));
  // 0.25 has an exact binary form, so the float can be compared for equality after its trip
  // through the message.
  EXPECT_EQ(manager->deviceVolume(), 0.25f);
}

TEST_F(PLXDeviceManagerTest, ConnectWhileConnectingOrConnectedDoesNothing) {
  manager->connect();
  // Second call while the first attempt is under way; the third call further down comes when the
  // connection is already up.
  manager->connect();
  ASSERT_TRUE(waitForEvent("updated"));
  manager->connect();
  // The condition cannot become true, so the loop runs for the full 0.2 seconds and gives an
  // unwanted second connection time to show up.
  platform::RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(peer.accepted, 1);
  // The status request took id 1. Getting 2 here shows that the extra connect() calls neither sent
  // another request nor started the count again.
  EXPECT_EQ(manager->generateRequestID(), 2);
}

// The wording tells how far an attempt got: a device that fails the challenge is reported as
// disconnected, one that never got through TLS or has no address as failed to connect.
TEST_F(PLXDeviceManagerTest, FailuresBeforeConnectedEndTheAttempt) {
  struct Case {
    const char* name;
    // Receives the receiver and the device before the manager is created, so a case can spoil
    // either end.
    std::function<void(FakeReceiver&, PLXDevice&)> arrange;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"impostor device", [](FakeReceiver& p, PLXDevice&) { p.genuine = false; }, "disconnected 3"},
      {"peer closes before TLS", [](FakeReceiver& p, PLXDevice&) { p.refuseConnections = true; },
       "failed -9806"},
      {"no address", [](FakeReceiver&, PLXDevice& d) { d.setIPAddress(std::nullopt); }, "failed 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own receiver, device, manager and recorder, so neither a setting nor an
    // event carries over to the next.
    FakeReceiver receiver;
    const auto target = std::make_shared<PLXDevice>("127.0.0.1", receiver.port());
    c.arrange(receiver, *target);
    const auto subject = PLXDeviceManager::create(target, "com.example");
    const auto events = std::make_shared<RecordingManagerDelegate>();
    subject->setDelegate(events);
    subject->connect();
    ASSERT_TRUE(waitFor([&] { return !events->events.empty(); }));
    // Compares the whole list: the failure must be the sole event, with no "connected" before it.
    EXPECT_EQ(events->events, Strings{c.expected});
    EXPECT_EQ(subject->connectionState(), PLXDeviceManager::kDisconnected);
    // This message opens the receiver channel and follows authentication, so it must be missing
    // after each of these failures.
    EXPECT_FALSE(receiver.saw("CONNECT receiver-0"));
  }
}

// Neither a listener that never speaks TLS nor a TLS peer that never answers the challenge
// keeps the manager connecting.
TEST_F(PLXDeviceManagerTest, StalledHandshakeOrAuthenticationEndsTheAttempt) {
  // Accepts the TCP connection but is given nothing to answer with, so the TLS handshake stays
  // open until the manager's own limit ends it.
  kbtest::TcpTestPeer silent;
  const auto silentDevice = std::make_shared<PLXDevice>("127.0.0.1", silent.listen());
  const auto stalled = PLXDeviceManager::create(silentDevice, "com.example");
  stalled->setDelegate(delegate);
  stalled->connect();
  // The log line marks the TCP connection as made. Moving the clock before that point would not
  // measure the handshake limit from its start.
  ASSERT_TRUE(waitFor([&] { return log->containsLineStartingWith("socketDidConnect;"); }));
  // Stops 0.1 s short of the limit, where nothing may have been reported; the 0.2 s step after it
  // ends 0.1 s beyond.
  platform::RunLoop::main().runFor(PLXPlixSocket::kHandshakeTimeout - 0.1);
  EXPECT_TRUE(delegate->events.empty());
  platform::RunLoop::main().runFor(0.2);
  EXPECT_EQ(delegate->take(), Strings{"failed 1"});
  EXPECT_EQ(stalled->connectionState(), PLXDeviceManager::kDisconnected);

  // Second half, with the fixture's manager: TLS succeeds this time, but the challenge gets no
  // answer.
  peer.answersChallenge = false;
  manager->connect();
  // Waits until the challenge has reached the receiver, so the authentication time is already
  // running when the clock is moved.
  ASSERT_TRUE(waitFor([&] { return peer.challenges == 1; }));
  platform::RunLoop::main().runFor(PLXDeviceManager::kDeviceAuthenticationTimeout - 0.1);
  EXPECT_TRUE(delegate->events.empty());
  EXPECT_TRUE(manager->isConnecting());
  platform::RunLoop::main().runFor(0.2);
  // The secure connection was up, so this ends as a disconnect with code 3, the same as for a
  // device that fails the challenge, and not as a failed connect.
  ASSERT_TRUE(waitForEvent("disconnected 3"));
  EXPECT_EQ(delegate->events, Strings{"disconnected 3"});
  EXPECT_EQ(manager->connectionState(), PLXDeviceManager::kDisconnected);
  EXPECT_FALSE(peer.saw("CONNECT receiver-0"));
}

TEST_F(PLXDeviceManagerTest, RoutesMessagesByNamespaceToConnectedChannelsOnly) {
  // The application runs, but the manager has not joined it. Its channel is registered and still
  // unconnected when the first message arrives.
  peer.running = FakeReceiver::App{};
  connectAndSettle();
  // Registered but not yet connected: dropped.
  peer.sendText("T1", kAppNamespace, "early");
  // A dropped message leaves no event, so the log line is the sign that it arrived and was turned
  // away.
  ASSERT_TRUE(waitFor([&] {
    return log->contains("No connected channel is currently attached for namespace " +
                         std::string(kAppNamespace) + "; ignoring message.");
  }));
  // Without an application id the join takes whatever is running. The result is the request id: 1
  // went to the status request, so this is 2.
  EXPECT_EQ(manager->joinApplication(std::nullopt), 2);
  ASSERT_TRUE(waitForEvent("app A1 S1 joined"));
  EXPECT_TRUE(appChannel->isConnected());
  EXPECT_TRUE(waitForPeer("CONNECT T1"));

  peer.sendText("T1", kAppNamespace, "hello");
  peer.sendText("T1", "urn:x-plix:com.example.other", "nobody");
  ASSERT_TRUE(waitFor([&] { return !appChannel->texts.empty(); }));
  // Neither "early", sent before the join, nor "nobody", sent to another namespace, may be in the
  // list.
  EXPECT_EQ(appChannel->texts, Strings{"hello"});

  // With no transport named, the message goes to the joined application's T1; the next call names
  // T9 and is sent there instead.
  EXPECT_TRUE(appChannel->sendTextMessage("to the app"));
  EXPECT_TRUE(appChannel->sendTextMessage("elsewhere", "T9"));
  // Waits for the later of the two messages. Both travel over one connection in order, so the
  // earlier one has been received as well.
  ASSERT_TRUE(waitForPeer("T9 " + std::string(kAppNamespace) + " elsewhere"));
  EXPECT_TRUE(peer.saw("T1 " + std::string(kAppNamespace) + " to the app"));

  // A second channel for the same namespace is refused; removal disconnects.
  EXPECT_FALSE(manager->addChannel(std::make_shared<AppChannel>()));
  EXPECT_TRUE(manager->removeChannel(appChannel));
  EXPECT_FALSE(appChannel->isConnected());
  // The channel is no longer registered, so a repeated removal has nothing to do and says so with
  // false.
  EXPECT_FALSE(manager->removeChannel(appChannel));
}

TEST_F(PLXDeviceManagerTest, LaunchJoinsARunningAppAndLaunchesOtherwise) {
  connectAndSettle();
  // Nothing runs: the join's status fails it and the launch follows.
  EXPECT_EQ(manager->launchApplication("A1"), 2);
  ASSERT_TRUE(waitForEvent("app A1 S2 launched"));
  // The returned 2 was the id of the join that launchApplication tries first. Its failure stays
  // hidden from the delegate, and the launch that follows carries the next id, 3.
  EXPECT_TRUE(peer.saw("LAUNCH 3"));
  EXPECT_TRUE(waitForPeer("CONNECT T2"));
  EXPECT_EQ(manager->connectedAppTransportID(), "T2");
  EXPECT_TRUE(appChannel->isConnected());
  delegate->take();

  // The same application again is only joined; another is refused while connected.
  EXPECT_EQ(manager->launchApplication("A1"), 0);
  // A result of 0 means no request was sent. The answer then reaches the delegate before the call
  // returns, which is why take() can follow without a wait.
  EXPECT_EQ(manager->joinApplication("B7"), 0);
  EXPECT_EQ(delegate->take(), (Strings{"app A1 nil joined", "app failed 21"}));

  // With relaunch the launch goes out at once.
  EXPECT_EQ(manager->launchApplication("A1", true), 4);
  // Ids 2 and 3 went to the first join and launch, and the two calls answered locally used none,
  // so the relaunch is number 4.
  ASSERT_TRUE(waitForPeer("LAUNCH 4"));
  // An empty application id is refused on the spot with code 20 and sends nothing.
  EXPECT_EQ(manager->launchApplication(""), 0);
  EXPECT_TRUE(delegate->saw("app failed 20"));
}

TEST_F(PLXDeviceManagerTest, DuplicateJoinIsRefused) {
  connectAndSettle();
  // The first join stays pending while the two calls below are made, since the run loop does not
  // run between them.
  EXPECT_NE(manager->joinApplication("A1"), 0);
  EXPECT_EQ(manager->joinApplication("A1"), 0);
  EXPECT_EQ(manager->launchApplication("A1"), 0);
  // Both refusals carry code 8 and are reported at once. The launch is refused too, because it
  // would need a join of its own while one is pending.
  EXPECT_EQ(delegate->take(), (Strings{"app failed 8", "app failed 8"}));
  // The first join is still alive after the refusals and gets its own result: nothing runs on the
  // receiver, so it fails with 21.
  ASSERT_TRUE(waitForEvent("app failed 21"));
}

TEST_F(PLXDeviceManagerTest, AppThatStopsRunningDisconnectsWithOrWithoutError) {
  connectAndJoinRunningApp();
  EXPECT_NE(manager->stopApplication(), 0);
  // The first stop has not been answered yet, so a second one is turned down with 0.
  EXPECT_EQ(manager->stopApplication(), 0);
  // The application ended because this side asked for it, so no error is attached. When it
  // vanishes by itself, as further down, the same event carries 21.
  ASSERT_TRUE(waitForEvent("app disconnected nil"));
  EXPECT_TRUE(waitForPeer("CLOSE T1"));
  EXPECT_FALSE(manager->isConnectedToApp());
  EXPECT_FALSE(appChannel->isConnected());

  // Starts the default application again, with the same ids, so it can be joined a second time on
  // the same connection.
  peer.running = FakeReceiver::App{};
  delegate->take();
  manager->joinApplication("A1");
  ASSERT_TRUE(waitForEvent("app A1 S1 joined"));
  // The receiver now has no application, and the broadcast tells the manager so without having
  // been asked.
  peer.running.reset();
  peer.broadcastStatus();
  ASSERT_TRUE(waitForEvent("app disconnected 21"));
}

TEST_F(PLXDeviceManagerTest, ExplicitDisconnectClosesTheAppThenTheSocket) {
  connectAndJoinRunningApp();
  manager->disconnect();
  ASSERT_TRUE(waitForEvent("disconnected nil"));
  // The end of the application session gets no event of its own here; the one "disconnected nil"
  // covers both.
  EXPECT_EQ(delegate->events, Strings{"disconnected nil"});
  ASSERT_TRUE(waitForPeer("CLOSE T1"));
  // The application's transport is closed by a message, while the receiver channel ends with the
  // socket and sends no close.
  EXPECT_FALSE(peer.saw("CLOSE receiver-0"));
  EXPECT_EQ(manager->connectionState(), PLXDeviceManager::kDisconnected);
  // The first status had set this to 1. After a disconnect it falls back to -1, so a stale value
  // is not shown.
  EXPECT_EQ(manager->activeInputStatus(), -1);
}

TEST_F(PLXDeviceManagerTest, PeerDropReconnectsAndRejoinsTheApp) {
  connectAndJoinRunningApp();
  // Empties the receiver's record so that the comparison at the end covers the second connection
  // alone.
  peer.received.clear();

  peer.drop();
  ASSERT_TRUE(waitForEvent("suspended 2"));
  // The connection had only just been made: the attempt waits for its spacing.
  EXPECT_FALSE(manager->isConnecting());
  platform::RunLoop::main().runFor(PLXDeviceManager::kMinimumAttemptSpacing);
  ASSERT_TRUE(waitForEvent("resumed rejoined"));
  ASSERT_TRUE(waitForPeer("CONNECT T1"));
  // To the owner a reconnect is one suspension and one resumption: no second "connected", no
  // application events and no repeated status values.
  EXPECT_EQ(delegate->events, (Strings{"suspended 2", "resumed rejoined"}));
  EXPECT_FALSE(manager->isReconnecting());
  EXPECT_EQ(peer.accepted, 2);
  // Request ids start again at 1 on the new connection.
  EXPECT_EQ(peer.received, (Strings{"CONNECT receiver-0", "GET_STATUS 1", "CONNECT T1"}));
  EXPECT_TRUE(appChannel->isConnected());
}

TEST_F(PLXDeviceManagerTest, PeerDropWithoutReconnectWindowDisconnects) {
  // A window of 0 leaves no time to reconnect, so the drop is reported as a final disconnect with
  // no suspension before it.
  manager->setReconnectTimeout(0);
  connectAndSettle();
  peer.drop();
  ASSERT_TRUE(waitForEvent("disconnected 1"));
  EXPECT_EQ(delegate->events, Strings{"disconnected 1"});
}

TEST_F(PLXDeviceManagerTest, ReconnectAttemptsAreSpacedAndEndWithTheWindow) {
  connectAndSettle();
  // Up for a while: the first attempt goes out at once.
  platform::RunLoop::main().runFor(4);
  // The receiver still accepts each connection and then closes it, so failed attempts can be
  // counted in peer.accepted.
  peer.refuseConnections = true;
  peer.drop();
  ASSERT_TRUE(waitForEvent("suspended 2"));
  // 24 steps of 0.5 s cover 12 s, more than the 10-second window, so the loop also ends if the
  // manager does not give up. Each step first lets a running attempt fail, because the clock
  // should move between attempts. Attempts fall at about 0, 3, 6 and 9 s, which gives the four
  // extra connections counted below.
  for (int step = 0; step < 24 && !delegate->saw("disconnected 1"); ++step) {
    ASSERT_TRUE(waitFor([&] { return !manager->isConnecting(); }));
    platform::RunLoop::main().runFor(0.5);
  }
  EXPECT_EQ(delegate->events, (Strings{"suspended 2", "disconnected 1"}));
  // The first attempt at once, then every 3 seconds within the 10-second window.
  EXPECT_EQ(peer.accepted, 1 + 4);
  EXPECT_FALSE(manager->isReconnecting());
  EXPECT_EQ(manager->connectionState(), PLXDeviceManager::kDisconnected);
}

// A device that authenticates and drops every connection at once is reconnected no faster
// than one attempt every 3 seconds, the first attempt of each reconnect included.
TEST_F(PLXDeviceManagerTest, DeviceThatDropsEveryConnectionIsNotReconnectedAtFullSpeed) {
  connectAndSettle();
  peer.dropsOnceConnected = true;
  // Puts the drop 0.1 s after the connection was started. That is the offset the waits in the loop
  // are worked out from.
  platform::RunLoop::main().runFor(0.1);
  peer.drop();
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(waitForEvent("suspended 2"));
    delegate->take();
    const auto accepted = peer.accepted;
    // The last attempt started 0.1 s ago: nothing for another 2.8 s...
    EXPECT_FALSE(manager->isConnecting());
    // Spacing is 3 s and 0.1 s of it has passed. This step leads to 2.9 s, still too early; the
    // next 0.2 s lead to 3.1 s, when the attempt is due and 0.1 s old again for the next cycle.
    platform::RunLoop::main().runFor(PLXDeviceManager::kMinimumAttemptSpacing - 0.2);
    EXPECT_FALSE(manager->isConnecting());
    EXPECT_EQ(peer.accepted, accepted);
    // ...then the next attempt, which authenticates and is dropped again.
    platform::RunLoop::main().runFor(0.2);
    ASSERT_TRUE(waitFor([&] { return peer.accepted == accepted + 1; }));
  }

  // Disconnecting while the next attempt waits ends the reconnect.
  ASSERT_TRUE(waitForEvent("suspended 2"));
  delegate->take();
  const auto accepted = peer.accepted;
  manager->disconnect();
  // There is no connection to close at this point, so the report is made before disconnect()
  // returns, and it carries the reconnect's code 1 instead of "nil".
  EXPECT_EQ(delegate->take(), Strings{"disconnected 1"});
  EXPECT_FALSE(manager->isReconnecting());
  // Ten seconds are more than three spacings, enough for an attempt left on a timer to show
  // itself.
  platform::RunLoop::main().runFor(10);
  EXPECT_EQ(peer.accepted, accepted);
}

// Until the device has proved itself, nothing it sends reaches the receiver channel.
TEST_F(PLXDeviceManagerTest, StatusBeforeTheAuthenticationAnswerIsNotDelivered) {
  peer.sendsStatusBeforeAuthentication = true;
  // A volume other than the usual 0.5 makes it visible that the reported status is this
  // receiver's.
  peer.volume = 0.75f;
  manager->connect();
  ASSERT_TRUE(waitForEvent("updated"));
  // One full report that starts with "connected". Had the early status been delivered, its lines
  // would stand before that one.
  EXPECT_EQ(delegate->take(), (Strings{"connected", "metadata nil", "text nil",
                                       "volume 0.75 unmuted", "input 1", "standby 0", "updated"}));
  EXPECT_TRUE(log->contains("No connected channel is currently attached for namespace " +
                            std::string(PLXReceiverControlChannel::kNamespace) +
                            "; ignoring message."));
}

TEST_F(PLXDeviceManagerTest, SilentReceiverTimesOutTheHeartbeat) {
  peer.answersPings = false;
  // Without a reconnect window the time-out shows as a plain disconnect and not as a suspension.
  manager->setReconnectTimeout(0);
  connectAndSettle();
  // After 5 s without traffic the manager sends a ping. The 5 s that follow without an answer end
  // the connection with code 2.
  platform::RunLoop::main().runFor(5.0);
  ASSERT_TRUE(waitForPeer("PING"));
  platform::RunLoop::main().runFor(5.0);
  ASSERT_TRUE(waitForEvent("disconnected 2"));
  EXPECT_TRUE(log->contains("Receiver not responding to heartbeat, disconnecting."));
}

TEST_F(PLXDeviceManagerTest, BackgroundSuspendsAndForegroundRejoins) {
  connectAndJoinRunningApp();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(platform::kApplicationDidEnterBackgroundNotification);
  ASSERT_TRUE(waitForEvent("suspended 1"));
  EXPECT_TRUE(manager->isPaused());
  // The application session is left open on purpose: closing T1 would give up what the return to
  // the foreground rejoins.
  EXPECT_FALSE(peer.saw("CLOSE T1"));
  center.post(platform::kApplicationWillEnterForegroundNotification);
  // The connection had only just been made when it was suspended, so the new attempt has to wait
  // out the spacing here too.
  platform::RunLoop::main().runFor(PLXDeviceManager::kMinimumAttemptSpacing);
  ASSERT_TRUE(waitForEvent("resumed rejoined"));
  EXPECT_EQ(delegate->events, (Strings{"suspended 1", "resumed rejoined"}));
  EXPECT_FALSE(manager->isPaused());
}

TEST_F(PLXDeviceManagerTest, PendingJoinFailsAtDisconnect) {
  connectAndSettle();
  manager->joinApplication("A1");
  manager->disconnect();
  ASSERT_TRUE(waitForEvent("disconnected nil"));
  // A request still open at disconnect is failed with 92 before the disconnect itself is reported,
  // so its caller is not left waiting.
  EXPECT_EQ(delegate->events.front(), "app failed 92");
}

TEST(PLXDeviceManagerRequestIDTest, IdsCountFromOneAndSkipZero) {
  const auto manager =
      PLXDeviceManager::create(std::make_shared<PLXDevice>("127.0.0.1", 1), "com.example");
  EXPECT_EQ(manager->generateRequestID(), 1);
  EXPECT_EQ(manager->generateRequestID(), 2);
  // This manager was never connected. Requests are then refused with 0, which is why 0 cannot
  // serve as a request id.
  EXPECT_EQ(manager->requestDeviceStatus(), 0);
  EXPECT_EQ(manager->joinApplication("A1"), 0);
}

}  // namespace
