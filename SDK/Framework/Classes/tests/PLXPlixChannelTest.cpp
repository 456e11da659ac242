/*
 * These tests cover a message channel's namespace check, its connect and disconnect hooks and its
 * rules for sending, followed by the helpers that parse and compare JSON text. One subclass counts
 * hook calls, and a recording handler turns each send into a line of text, so one vector
 * comparison shows which sends got through and in what order. Sending needs a connected channel
 * and a handler together. The logger is shared by the whole process, so its delegate is cleared
 * again after use.
 */
#include "SDK/Framework/Classes/PLXPlixChannel.h"

#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "SDK/Framework/Classes/PLXLogger.h"

namespace {

class CountingChannel : public PLXPlixChannel {
 public:
  using PLXPlixChannel::PLXPlixChannel;
  void didConnect() override { ++connects; }
  void didDisconnect() override { ++disconnects; }
  int connects = 0;
  int disconnects = 0;
};

class LineRecordingHandler : public PLXPlixChannelHandler {
 public:
  bool sendTextMessage(const std::string& message, const std::string& ns) override {
    sent.push_back(ns + " " + message);
    return true;
  }
  bool sendTextMessageToDestinationID(const std::string& message, const std::string& ns,
                                      const std::string& destination) override {
    sent.push_back(ns + " " + message + " to " + destination);
    return true;
  }
  bool sendBinaryMessage(std::span<const std::uint8_t> message, const std::string& ns) override {
    // Keeps the size, not the content; the three-byte test message shows up as "3 bytes".
    sent.push_back(ns + " " + std::to_string(message.size()) + " bytes");
    return true;
  }
  bool sendBinaryMessageToDestinationID(std::span<const std::uint8_t> message,
                                        const std::string& ns,
                                        const std::string& destination) override {
    sent.push_back(ns + " " + std::to_string(message.size()) + " bytes to " + destination);
    return true;
  }
  // The first ID is 1, which keeps it distinct from the 0 a channel returns when it has no
  // handler.
  std::int32_t generateRequestID() override { return ++lastID; }
  std::vector<std::string> sent;
  std::int32_t lastID = 0;
};

class LastLine : public PLXLoggerDelegate {
 public:
  void logFromFunction(const char*, const std::string& message) override { line = message; }
  std::string line;
};

const std::string kNamespace = "urn:x-plix:com.example.test";

TEST(PLXPlixChannelTest, NamespaceRules) {
  const std::string prefix = "urn:x-plix:";
  // The prefix has 11 characters, so 117 more reach the limit of 128 exactly, and one further
  // character aborts.
  EXPECT_NO_FATAL_FAILURE(PLXPlixChannel(prefix + std::string(128 - prefix.size(), 'a')));
  // The pattern is a regular expression, so the literal parentheses need escaping.
  EXPECT_DEATH(PLXPlixChannel(prefix + std::string(129 - prefix.size(), 'a')),
               "Namespace length is too long \\(129\\); maximum length is 128");
  EXPECT_DEATH(PLXPlixChannel(""), "Must supply a namespace");
  EXPECT_DEATH(PLXPlixChannel("urn:x-other:a"), "Namespace must have prefix: \"urn:x-plix:\"");
}

TEST(PLXPlixChannelTest, HooksRunOncePerTransition) {
  CountingChannel channel(kNamespace);
  // Disconnecting a channel that was never connected is not a transition and must not run the
  // hook.
  channel.disconnect();
  EXPECT_EQ(channel.disconnects, 0);
  channel.connect();
  channel.connect();
  EXPECT_EQ(channel.connects, 1);
  EXPECT_TRUE(channel.isConnected());
  channel.disconnect();
  channel.disconnect();
  EXPECT_EQ(channel.disconnects, 1);
}

TEST(PLXPlixChannelTest, SendsOnlyWhenConnectedWithAHandler) {
  const std::uint8_t bytes[] = {1, 2, 3};
  CountingChannel channel(kNamespace);
  channel.connect();
  // The channel is connected but has no handler, so sends report false instead of aborting.
  EXPECT_FALSE(channel.sendTextMessage("a"));
  EXPECT_FALSE(channel.sendBinaryMessage(bytes, "d"));
  const auto log = std::make_shared<LastLine>();
  PLXLogger::sharedInstance().setDelegate(log);
  EXPECT_EQ(channel.generateRequestID(), 0);
  EXPECT_EQ(log->line, "Can't generate a sequence number with no delegate; returning 0");

  const auto handler = std::make_shared<LineRecordingHandler>();
  channel.setHandler(handler);
  EXPECT_TRUE(channel.sendTextMessage("hi"));
  EXPECT_EQ(log->line, "sending message: hi");
  // Detached before the remaining sends, because the shared logger outlives this test.
  PLXLogger::sharedInstance().setDelegate(nullptr);
  EXPECT_TRUE(channel.sendTextMessage("hi", "web-1"));
  EXPECT_TRUE(channel.sendBinaryMessage(bytes));
  EXPECT_TRUE(channel.sendBinaryMessage(bytes, "web-1"));
  EXPECT_EQ(channel.generateRequestID(), 1);
  channel.disconnect();
  // The handler is still set; being disconnected is enough to refuse the send, and "late" is
  // absent from the recorded lines.
  EXPECT_FALSE(channel.sendTextMessage("late"));
  EXPECT_EQ(handler->sent,
            (std::vector<std::string>{kNamespace + " hi", kNamespace + " hi to web-1",
                                      kNamespace + " 3 bytes", kNamespace + " 3 bytes to web-1"}));
  EXPECT_NE(channel.description().find("> namespace: " + kNamespace), std::string::npos);
  // The description begins with an address, which varies from run to run, so just its opening
  // characters are compared.
  EXPECT_EQ(channel.description().find("<0x"), 0u);
}

TEST(PLXJSONUtilsTest, Equivalence) {
  // Whitespace and the order of object keys do not matter, at any depth used here, but the order
  // of array elements does.
  EXPECT_TRUE(
      PLXJSONUtils::isJSONString(R"({"a": 1, "b": [1, {"c": 2}]})", R"({"b":[1,{"c":2}],"a":1})"));
  EXPECT_TRUE(PLXJSONUtils::isJSONString(std::nullopt, std::nullopt));
  EXPECT_FALSE(PLXJSONUtils::isJSONString("{}", std::nullopt));
  // Text whose top level is neither an object nor an array never matches, even against itself.
  EXPECT_FALSE(PLXJSONUtils::isJSONString("5", "5"));
  EXPECT_FALSE(PLXJSONUtils::isJSONString("[1, 2]", "[2, 1]"));
  EXPECT_FALSE(PLXJSONUtils::isJSONString("{}", "[]"));
  EXPECT_FALSE(PLXJSONUtils::parseJSON("{"));
  EXPECT_EQ(PLXJSONUtils::writeJSON(*PLXJSONUtils::parseJSON(R"({ "a" : [ 1 ] })")),
            R"({"a":[1]})");
}

}  // namespace
