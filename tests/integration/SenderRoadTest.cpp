#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXDevice.h"
#include "SDK/Framework/Classes/PLXDeviceManager.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/RecordingLogger.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"
#include "tests/fixtures/simdevice/FakeReceiver.h"
#include "tests/fixtures/simdevice/SimulatedDevice.h"

namespace {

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

  bool waitForEvent(const std::string& event) {
    return RunLoop::main().runUntil([&] { return events_->saw(event); }, 10);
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

}  // namespace
