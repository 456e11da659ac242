#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXDevice.h"
#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "idle-screen/HalcrestContentMonitor.h"
#include "idle-screen/HalcrestPlixChannel.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/RecordingLogger.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/simdevice/FakeReceiver.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"

namespace {

using kbtest::FakeReceiver;
using kbtest::SimulatedDevice;
using platform::RunLoop;
using Strings = std::vector<std::string>;

std::string codeOf(const std::optional<platform::Error>& error) {
  return error ? std::to_string(error->code()) : "nil";
}

// What the manager told its owner about the connection, the application and the volume.
class SenderEvents : public PLXDeviceManagerDelegate {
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
  void deviceManagerDidResumeConnection(PLXDeviceManager&, bool rejoined) override {
    add(rejoined ? "resumed rejoined" : "resumed");
  }
  void deviceManagerDidConnectToPlixApplication(PLXDeviceManager&,
                                                const PLXApplicationMetadata& metadata,
                                                const std::optional<std::string>& session,
                                                bool launched) override {
    add("app " + metadata.applicationID().value_or("?") + " " + session.value_or("nil") +
        (launched ? " launched" : " joined"));
  }
  void deviceManagerVolumeDidChangeToLevel(PLXDeviceManager&, float level, bool muted) override {
    add(platform::format("volume %@ %@", level, muted ? "muted" : "unmuted"));
  }
  void deviceManagerDidReceiveApplicationMetadata(
      PLXDeviceManager&, const std::optional<PLXApplicationMetadata>& metadata) override {
    add("metadata " + (metadata ? metadata->applicationID().value_or("?") : "none"));
  }

  void add(const std::string& event) { events.push_back(event); }
  bool saw(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  Strings events;
};

// A sender meets the simulated device's channel on its own port in a namespace of the test's,
// the way an app meets a device on the local network.
class SenderRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KB_REQUIRE_ROOT_FOR_NAMESPACES();
    ns_ = std::make_unique<kbtest::ScopedNetworkNamespace>(
        platform::format("kb-sender-%d", ::getpid()));
    ASSERT_TRUE(ns_->entered());
    ASSERT_TRUE(ns_->run("ip -n %@ link set lo up"));
    device_ = SimulatedDevice::create({});
    std::optional<platform::Error> error;
    ASSERT_TRUE(device_->start(&error)) << (error ? error->description() : "");
    const auto target =
        std::make_shared<PLXDevice>(device_->config().address, device_->channelPort());
    manager_ = PLXDeviceManager::create(target, "com.example");
    manager_->setDelegate(events_);
    PLXLogger::sharedInstance().setDelegate(log_);
  }

  void TearDown() override {
    if (manager_) manager_->disconnect();
    manager_.reset();
    device_.reset();
    while (RunLoop::main().runReady()) {
    }
    ns_.reset();
    PLXLogger::sharedInstance().setDelegate(nullptr);
  }

  std::size_t pongsIn() const {
    return std::count_if(log_->lines.begin(), log_->lines.end(),
                         [](const std::string& line) { return line.ends_with("Pong in"); });
  }

  bool waitForEvent(const std::string& event) { return waitForEvent(*events_, event); }
  static bool waitForEvent(const SenderEvents& events, const std::string& event) {
    return RunLoop::main().runUntil([&] { return events.saw(event); }, 10);
  }

  // Another sender on the same device, as a second phone would be.
  std::shared_ptr<PLXDeviceManager> connectedSender(const std::shared_ptr<SenderEvents>& events) {
    const auto target =
        std::make_shared<PLXDevice>(device_->config().address, device_->channelPort());
    auto sender = PLXDeviceManager::create(target, "com.example.other");
    sender->setDelegate(events);
    sender->connect();
    EXPECT_TRUE(waitForEvent(*events, "connected"));
    return sender;
  }

  // A device restarted with a receiver whose faults are all off.
  FakeReceiver& restartedReceiver() {
    device_->stop();
    std::optional<platform::Error> error;
    EXPECT_TRUE(device_->start(&error)) << (error ? error->description() : "");
    return device_->receiver();
  }

  platform::ScopedManualClock clock_;
  std::unique_ptr<kbtest::ScopedNetworkNamespace> ns_;
  std::shared_ptr<SimulatedDevice> device_;
  std::shared_ptr<PLXDeviceManager> manager_;
  std::shared_ptr<SenderEvents> events_ = std::make_shared<SenderEvents>();
  std::shared_ptr<kbtest::RecordingLogger> log_ = std::make_shared<kbtest::RecordingLogger>();
};

TEST_F(SenderRoadTest, ConnectsLaunchesSetsTheVolumeAndOutlivesADropThenASilentPeer) {
  EXPECT_EQ(device_->channelPort(), 8009);
  manager_->connect();
  ASSERT_TRUE(waitForEvent("connected"));
  auto& receiver = device_->receiver();
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return receiver.saw("CONNECT receiver-0"); }, 10));

  EXPECT_NE(manager_->launchApplication("A1"), 0);
  ASSERT_TRUE(waitForEvent("app A1 S2 launched"));
  ASSERT_TRUE(receiver.running);
  EXPECT_EQ(receiver.running->appID, "A1");

  EXPECT_NE(manager_->setVolume(0.25f), 0);
  ASSERT_TRUE(waitForEvent("volume 0.25 unmuted"));
  EXPECT_EQ(receiver.volume, 0.25f);

  // The device answers every ping: a quiet connection stays up well past its inactivity limit.
  // The clock moves one heartbeat at a time: the answer comes back over the wire in real time.
  for (std::size_t beat = 1; beat <= 4; ++beat) {
    RunLoop::main().runFor(PLXDeviceManager::kDefaultInactivityTimeout / 2);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return pongsIn() == beat; }, 10)) << beat;
  }
  EXPECT_TRUE(manager_->isConnected())
      << ::testing::PrintToString(events_->events) << ::testing::PrintToString(receiver.received);

  // A drop inside the reconnect window: back on a new connection with the app rejoined.
  events_->events.clear();
  receiver.drop();
  ASSERT_TRUE(waitForEvent("suspended 2"));
  RunLoop::main().runFor(PLXDeviceManager::kMinimumAttemptSpacing);
  ASSERT_TRUE(waitForEvent("resumed rejoined"));
  EXPECT_EQ(receiver.accepted, 2);
  EXPECT_TRUE(manager_->isConnected());

  // Silence to pings ends the connection once the inactivity limit has passed, not before.
  events_->events.clear();
  manager_->setReconnectTimeout(0);
  receiver.answersPings = false;
  RunLoop::main().runFor(PLXDeviceManager::kDefaultInactivityTimeout - 0.1);
  EXPECT_TRUE(events_->events.empty());
  RunLoop::main().runFor(0.2);
  ASSERT_TRUE(waitForEvent("disconnected 2"));
  EXPECT_EQ(events_->events, Strings{"disconnected 2"});
}

// Each fault of the device's channel ends in the documented error within its time-out. The
// sender does not reconnect here, so each case ends in one report.
TEST_F(SenderRoadTest, ChannelFaultsEndTheConnectionWithTheDocumentedError) {
  constexpr double kAuthLimit = PLXDeviceManager::kDeviceAuthenticationTimeout;
  struct Case {
    const char* name;
    std::function<void(FakeReceiver&)> arrange;
    Strings early;        // reported before the clock moves
    double quietFor = 0;  // then nothing more for this long on the clock
    Strings all;          // everything reported in the end
  };
  const std::vector<Case> cases = {
      {"authentication error",
       [](FakeReceiver& r) { r.answersChallengeWithError = true; },
       {"disconnected 3"},
       0,
       {"disconnected 3"}},
      {"rogue certificate chain",
       [](FakeReceiver& r) { r.presentsRogueChain = true; },
       {"disconnected 3"},
       0,
       {"disconnected 3"}},
      {"signature by another key",
       [](FakeReceiver& r) { r.genuine = false; },
       {"disconnected 3"},
       0,
       {"disconnected 3"}},
      {"no answer to the challenge",
       [](FakeReceiver& r) { r.answersChallenge = false; },
       {},
       kAuthLimit,
       {"disconnected 3"}},
      {"oversized frames",
       [](FakeReceiver& r) { r.sendsOversizedFrames = true; },
       {"connected", "disconnected 1"},
       0,
       {"connected", "disconnected 1"}},
      {"drop after three seconds",
       [](FakeReceiver& r) { r.dropsAfter = 3.0; },
       {"connected"},
       3.0,
       {"connected", "disconnected 1"}},
      {"slow answers within the limit",
       [=](FakeReceiver& r) { r.answerDelay = kAuthLimit - 1; },
       {},
       kAuthLimit - 1,
       {"connected"}},
      {"slow answers past the limit",
       [=](FakeReceiver& r) { r.answerDelay = kAuthLimit + 1; },
       {},
       kAuthLimit,
       {"disconnected 3"}},
  };
  manager_.reset();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& receiver = restartedReceiver();
    c.arrange(receiver);
    const auto events = std::make_shared<SenderEvents>();
    const auto target =
        std::make_shared<PLXDevice>(device_->config().address, device_->channelPort());
    const auto sender = PLXDeviceManager::create(target, "com.example");
    sender->setDelegate(events);
    sender->setReconnectTimeout(0);
    sender->connect();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return receiver.challenges == 1; }, 10));
    for (const auto& event : c.early) ASSERT_TRUE(waitForEvent(*events, event)) << event;
    EXPECT_EQ(events->events, c.early);
    if (c.quietFor > 0) {
      RunLoop::main().runFor(c.quietFor - 0.1);
      RunLoop::main().runReady();
      EXPECT_EQ(events->events, c.early);
      RunLoop::main().runFor(0.2);
      ASSERT_TRUE(waitForEvent(*events, c.all.back()));
    }
    EXPECT_EQ(events->events, c.all);
    sender->disconnect();
    while (RunLoop::main().runReady()) {
    }
  }
}

// What one sender changes, every other sender on the device hears of.
TEST_F(SenderRoadTest, AChangeOneSenderMakesIsBroadcastToTheOthers) {
  manager_->connect();
  ASSERT_TRUE(waitForEvent("connected"));
  const auto otherEvents = std::make_shared<SenderEvents>();
  const auto other = connectedSender(otherEvents);

  EXPECT_NE(manager_->setVolume(0.75f), 0);
  ASSERT_TRUE(waitForEvent(*otherEvents, "volume 0.75 unmuted"));
  EXPECT_NE(manager_->launchApplication("A7"), 0);
  ASSERT_TRUE(waitForEvent("app A7 S2 launched"));
  ASSERT_TRUE(waitForEvent(*otherEvents, "metadata A7"));
  EXPECT_FALSE(otherEvents->saw("app A7 S2 launched"));  // it only hears of it
  other->disconnect();
}

class FakeContentLoader : public HalcrestContentLoader {
 public:
  void loadHalcrestContentFromData(const std::string& data, ContentCompletion completion) override {
    requested.push_back(data);
    completion(halcrest::GetSecondScreenExperienceResponse(), std::nullopt);
  }
  Strings requested;
};

// The idle-screen feature's monitor joins the idle-screen application on the device and gets
// its backend state from the application's status answer.
TEST_F(SenderRoadTest, TheIdleScreenApplicationAnswersItsStatusRequest) {
  auto& receiver = device_->receiver();
  receiver.running = FakeReceiver::App{kbtest::kIdleScreenAppID, "S9", "T9"};
  receiver.appNamespaces = {kbtest::kIdleScreenNamespace};
  const auto record = std::make_shared<HalcrestPlixDevice>();
  record->setIPAddress(device_->config().address);
  record->setServicePort(device_->channelPort());
  const auto loader = std::make_shared<FakeContentLoader>();
  const auto monitor = HalcrestContentMonitor::create("agent", record, loader);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !loader->requested.empty(); }, 10));
  EXPECT_EQ(loader->requested, Strings{receiver.idleScreenBackendData});
  ASSERT_NE(monitor->plixChannel(), nullptr);
  EXPECT_EQ(monitor->plixChannel()->protocolNamespace(), HalcrestPlixChannel::kNamespace);
}

// A device that reboots is gone for longer than the reconnect window: the sender gives up
// once the window has passed, and connects again when the device is back.
TEST_F(SenderRoadTest, ARebootOutlastingTheReconnectWindowEndsTheConnection) {
  manager_->connect();
  ASSERT_TRUE(waitForEvent("connected"));
  ASSERT_EQ(device_->handle("POST", "/setup/reboot", R"({"params":"now"})").status, 200);
  RunLoop::main().runFor(SimulatedDevice::kRebootDelay);
  ASSERT_FALSE(device_->isStarted());
  ASSERT_TRUE(waitForEvent("suspended 2"));

  RunLoop::main().runFor(PLXDeviceManager::kDefaultReconnectTimeout - 0.1);
  EXPECT_FALSE(events_->saw("disconnected 1"));
  RunLoop::main().runFor(0.2);
  ASSERT_TRUE(waitForEvent("disconnected 1"));

  RunLoop::main().runFor(SimulatedDevice::kRebootDuration);
  ASSERT_TRUE(device_->isStarted());
  events_->events.clear();
  manager_->connect();
  ASSERT_TRUE(waitForEvent("connected"));
}

}  // namespace
