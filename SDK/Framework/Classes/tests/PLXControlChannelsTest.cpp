/*
 * Exercises the heartbeat and connection control channels through a handler that records what they
 * send. The heartbeat tests run on a manual clock: the fixture connects a channel, and each test
 * moves time in small steps around the moments when a ping or time-out is due. The connection
 * control tests compare the sent JSON character by character, including the order of its keys.
 * Death tests cover the arguments that the channels refuse.
 */
#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXConnectionControlChannel.h"
#include "SDK/Framework/Classes/PLXHeartbeatChannel.h"
#include "SDK/Framework/Classes/tests/ChannelTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceInfo.h"
#include "platform/core/RunLoop.h"

namespace {

using plxtest::RecordingHandler;

// RecordingHandler gives each text as its destination, a space and the payload.
const std::string kPing = R"(transport-0 {"type":"PING"})";
const std::string kPong = R"(transport-0 {"type":"PONG"})";

class TimeoutCounter : public PLXHeartbeatChannelDelegate {
 public:
  void heartbeatChannelDidTimeout(PLXHeartbeatChannel&) override { ++timeouts; }
  int timeouts = 0;
};

class PLXHeartbeatChannelTest : public ::testing::Test {
 protected:
  PLXHeartbeatChannelTest() {
    channel->setHandler(handler);
    channel->setDelegate(counter);
    channel->connect();
  }
  void advance(double seconds) { platform::RunLoop::main().runFor(seconds); }

  // Declared first so that the manual clock is in place before the channel exists and is still
  // there when the channel is destroyed.
  platform::ScopedManualClock clock;
  std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
  std::shared_ptr<TimeoutCounter> counter = std::make_shared<TimeoutCounter>();
  std::shared_ptr<PLXHeartbeatChannel> channel = PLXHeartbeatChannel::create();
};

TEST_F(PLXHeartbeatChannelTest, PingsAtHalfTheTimeoutAndTimesOutOnceAfterSilence) {
  channel->startHeartbeatWithInactivityTimeout(10);
  EXPECT_EQ(channel->heartbeatInterval(), 5);
  advance(4.9);
  EXPECT_TRUE(handler->sent.empty());
  advance(0.2);
  EXPECT_EQ(handler->texts(), std::vector<std::string>{kPing});
  advance(4.7);
  EXPECT_EQ(counter->timeouts, 0);
  advance(0.2);
  EXPECT_EQ(counter->timeouts, 1);
  EXPECT_FALSE(channel->isRunning());
  // Stopped for good: neither pings nor time-outs, and activity does not revive it.
  const auto sentAtTimeout = handler->sent.size();
  channel->didReceiveTextMessage(R"({"type":"PONG"})");
  advance(60);
  EXPECT_EQ(counter->timeouts, 1);
  EXPECT_EQ(handler->sent.size(), sentAtTimeout);
  // Only an explicit start revives the channel; a second time-out then follows a full period
  // later.
  channel->startHeartbeatWithInactivityTimeout(10);
  advance(10.1);
  EXPECT_EQ(counter->timeouts, 2);
}

// The PING at 4 moves the next ping from 5 to 9 and the time-out from 10 to 14. The checks at 8.9,
// 9.1, 13.9 and 14.1 stand on either side of the two new moments.
TEST_F(PLXHeartbeatChannelTest, DevicePingIsAnsweredOnceAndRestartsBothPeriods) {
  channel->startHeartbeatWithInactivityTimeout(10);
  advance(4);
  channel->didReceiveTextMessage(R"({"type":"PING"})");
  EXPECT_EQ(handler->texts(), std::vector<std::string>{kPong});
  advance(4.9);  // 8.9: the old ping time has passed without a ping
  EXPECT_EQ(handler->sent.size(), 1u);
  advance(0.2);
  EXPECT_EQ(handler->texts(), (std::vector<std::string>{kPong, kPing}));
  advance(4.8);  // 13.9
  EXPECT_EQ(counter->timeouts, 0);
  advance(0.2);
  EXPECT_EQ(counter->timeouts, 1);
}

TEST_F(PLXHeartbeatChannelTest, OnlyJsonObjectsCountAsActivity) {
  channel->startHeartbeatWithInactivityTimeout(10);
  advance(9);
  // An object without a type still counts as a sign of life; it moves the time-out from 10 to 19.
  channel->didReceiveTextMessage(R"({"status":"anything"})");
  advance(9);  // 18: pings at 5 and 14, the time-out moved to 19
  EXPECT_EQ(counter->timeouts, 0);
  EXPECT_EQ(handler->texts(), (std::vector<std::string>{kPing, kPing}));
  // Arriving at 18, any of these would push the time-out to 28 if it counted, so the time-out at
  // 19 shows that arrays, numbers and broken text are ignored.
  for (const char* text : {"not json", "[1]", "7"}) channel->didReceiveTextMessage(text);
  advance(1.1);
  EXPECT_EQ(counter->timeouts, 1);
}

// A reset must not act as a start, and disconnecting must cancel the timers that a start set up.
TEST_F(PLXHeartbeatChannelTest, ResetBeforeStartAndDisconnectLeaveItSilent) {
  channel->resetHeartbeat();
  advance(30);
  EXPECT_TRUE(handler->sent.empty());
  channel->startHeartbeatWithInactivityTimeout(10);
  channel->disconnect();
  advance(30);
  EXPECT_TRUE(handler->sent.empty());
  EXPECT_EQ(counter->timeouts, 0);
}

TEST_F(PLXHeartbeatChannelTest, ChannelLetGoStopsItsTimers) {
  channel->startHeartbeatWithInactivityTimeout(10);
  // This releases the fixture's reference, so the test also fails if a pending timer keeps the
  // channel alive and running.
  channel.reset();
  advance(30);
  EXPECT_TRUE(handler->sent.empty());
  EXPECT_EQ(counter->timeouts, 0);
}

// Drops its channel when told of the time-out, as a device manager does on disconnecting.
class ChannelDropper : public PLXHeartbeatChannelDelegate {
 public:
  // Holds a reference to the fixture's own pointer, so resetting it lets go of the channel while
  // the channel is still inside its time-out call.
  explicit ChannelDropper(std::shared_ptr<PLXHeartbeatChannel>& owner) : owner_(owner) {}
  void heartbeatChannelDidTimeout(PLXHeartbeatChannel&) override { owner_.reset(); }

 private:
  std::shared_ptr<PLXHeartbeatChannel>& owner_;
};

TEST_F(PLXHeartbeatChannelTest, DelegateMayDropTheChannelWhenToldOfTheTimeout) {
  const auto dropper = std::make_shared<ChannelDropper>(channel);
  channel->setDelegate(dropper);
  channel->startHeartbeatWithInactivityTimeout(10);
  advance(10.1);
  EXPECT_FALSE(channel);
  // Nothing is compared here; the time only gives a leftover timer the chance to run after its
  // channel is gone.
  advance(30);
}

TEST(PLXHeartbeatChannelDeathTest, TimeoutMustBePositive) {
  const auto channel = PLXHeartbeatChannel::create();
  EXPECT_DEATH(channel->startHeartbeatWithInactivityTimeout(0),
               "maxInactivityInterval must be greater than _heartbeatInterval");
}

TEST(PLXConnectionControlChannelTest, MessagesAreExactJson) {
  const auto handler = std::make_shared<RecordingHandler>();
  const auto& device = platform::DeviceInfo::current();
  const std::string userAgent = "iOS PlixSDK,0.0.0," + device.model() + "," + device.systemName() +
                                "," + device.systemVersion();
  // An empty package name is accepted and sent as it is; only a missing one is refused, as the
  // death test below shows.
  for (const std::string package : {"com.example.sender", ""}) {
    PLXConnectionControlChannel channel(package);
    EXPECT_EQ(channel.protocolNamespace(), "urn:x-plix:com.veltra.plix.tp.connection");
    // Without a handler and a call to connect() the send reports failure, and the exact list below
    // shows that nothing was kept for later.
    EXPECT_FALSE(channel.connectToDestinationID("receiver-0"));  // not connected yet
    channel.setHandler(handler);
    channel.connect();
    EXPECT_EQ(channel.buildUserAgentString(), userAgent);
    EXPECT_TRUE(channel.connectToDestinationID("receiver-0"));
    EXPECT_TRUE(channel.disconnectFromDestinationID("web-7"));
    EXPECT_EQ(handler->texts(),
              (std::vector<std::string>{R"(receiver-0 {"type":"CONNECT","origin":{"package":")" +
                                            package + R"("},"userAgent":")" + userAgent + R"("})",
                                        R"(web-7 {"type":"CLOSE"})"}));
    EXPECT_EQ(handler->sent[0].protocolNamespace, channel.protocolNamespace());
    // The handler is shared by both rounds, so the first round's messages must go before the
    // second compares its list.
    handler->sent.clear();
  }
}

TEST(PLXConnectionControlChannelDeathTest, PackageNameIsRequired) {
  EXPECT_DEATH(PLXConnectionControlChannel(std::nullopt), "clientPackageName must be non-nil");
}

}  // namespace
