/*
 * Exercises a receiver control channel from both sides: the calls a sender makes, checked as the
 * exact JSON handed to a fake handler, and the messages a receiver sends, fed in as text and
 * checked through the callbacks they cause. Callbacks are kept as short strings in order of
 * arrival, so a test compares a whole history at once. Request IDs tie the two directions
 * together: the channel numbers its requests from 1, and a reply settles a request only when it
 * carries the same ID. Time-outs are driven by running the main run loop for a given number of
 * seconds under a manual clock.
 */
#include "SDK/Framework/Classes/PLXReceiverControlChannel.h"

#include <gtest/gtest.h>

#include <functional>

#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/tests/FakeChannelHandler.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/RecordingLogger.h"

namespace {

using Events = std::vector<std::string>;

// Writes each callback as one line of text, so a missing, additional or reordered callback makes
// the comparison of events fail. Failure lines end with the error code, and lines about a request
// also carry its ID: "failed 3 2" is request 3 failing with code 2.
class RecordingReceiverDelegate : public PLXReceiverControlChannelDelegate {
 public:
  void receiverControlChannelDidLaunchPlixApplication(PLXReceiverControlChannel&,
                                                      const PLXApplicationStatus& status) override {
    events.push_back("launched " + status.sessionID().value_or("-"));
  }
  void receiverControlChannelDidFailToLaunchPlixApplicationWithError(
      PLXReceiverControlChannel&, const PLXError& error) override {
    events.push_back(platform::format("launch failed %ld", error.code()));
  }
  void receiverControlChannelRequestDidFailWithID(PLXReceiverControlChannel&, std::int32_t id,
                                                  const PLXError& error) override {
    events.push_back(platform::format("failed %d %ld", id, error.code()));
  }
  void receiverControlChannelDidReplaceRequestWithID(PLXReceiverControlChannel&,
                                                     std::int32_t id) override {
    events.push_back(platform::format("replaced %d", id));
  }
  void receiverControlChannelDidReceiveReceiverStatus(PLXReceiverControlChannel&,
                                                      const PLXReceiverStatus& status,
                                                      const PLXApplicationStatus& application,
                                                      std::int32_t id) override {
    // Level and mute are printed only if the status has a volume, as in "0.25/1" for a muted 0.25.
    // "none" keeps an absent volume apart from a volume of zero, which reads "0/0".
    const std::string volume =
        status.hasVolume() ? platform::format("%g/%d", status.volume(), status.muted()) : "none";
    events.push_back(platform::format("status %d volume %@ app %@", id, volume,
                                      application.sessionID().value_or("-")));
  }
  void receiverControlChannelDidReceiveAppAvailability(
      PLXReceiverControlChannel&, const std::map<std::string, bool>& availability) override {
    std::string line = "availability";
    // The map is ordered by app ID, so the line does not depend on the order of the answers in the
    // message.
    for (const auto& [id, available] : availability)
      line += " " + id + "=" + (available ? "1" : "0");
    events.push_back(line);
  }
  Events events;
};

// The body goes between the braces as it is, so it must be a list of JSON members without braces
// of its own. Tests pass request ID 0 for a status that answers none of the channel's requests.
std::string receiverStatusMessage(std::int32_t requestID, const std::string& statusBody) {
  return platform::format(R"({"type":"RECEIVER_STATUS","requestId":%d,"status":{%@}})", requestID,
                          statusBody);
}

// A fragment for receiverStatusMessage. The namespaces entry matters: a launch is reported as
// successful only when the answering status lists namespaces for the application.
const std::string kRunningApp =
    R"("applications":[{"appId":"A1","displayName":"App","sessionId":"S1","transportId":"T1",)"
    R"("namespaces":[{"name":"urn:x-plix:x"}]}])";

// Gives each test a connected channel with a fake handler, a recording delegate and a recording
// logger. The clock is declared before the channel, so it is set up first and torn down last, and
// the channel never outlives it.
class PLXReceiverControlChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    channel->setHandler(handler);
    channel->setDelegate(delegate);
    channel->connect();
    PLXLogger::sharedInstance().setDelegate(log);
  }
  // The logger is shared by the whole process, so without this the recorder of a finished test
  // would stay attached during the next one.
  void TearDown() override { PLXLogger::sharedInstance().setDelegate(nullptr); }

  void receive(const std::string& text) { channel->didReceiveTextMessage(text); }
  // Yields an empty string when nothing was sent, because back() must not be called on an empty
  // list.
  std::string lastSent() const { return handler->sent.empty() ? "" : handler->sent.back().message; }

  platform::ScopedManualClock clock;
  std::shared_ptr<FakeChannelHandler> handler = std::make_shared<FakeChannelHandler>();
  std::shared_ptr<RecordingReceiverDelegate> delegate =
      std::make_shared<RecordingReceiverDelegate>();
  std::shared_ptr<kbtest::RecordingLogger> log = std::make_shared<kbtest::RecordingLogger>();
  std::shared_ptr<PLXReceiverControlChannel> channel =
      PLXReceiverControlChannel::create("receiver-0");
};

// All calls go to one channel and none is answered, so the requests stay pending and later calls
// can meet earlier ones. The expected volume is 0.0 and unmuted because no status has arrived yet.
TEST_F(PLXReceiverControlChannelTest, SendsEachRequestAsExactJSONToTheReceiver) {
  using Channel = PLXReceiverControlChannel;
  const std::vector<std::pair<std::function<std::int32_t(Channel&)>, std::string>> cases = {
      {[](Channel& c) { return c.launchApplication("A1", std::nullopt); },
       R"({"type":"LAUNCH","requestId":1,"appId":"A1"})"},
      {[](Channel& c) { return c.stopApplication(); }, R"({"type":"STOP","requestId":2})"},
      {[](Channel& c) { return c.stopApplicationWithSessionID("S1"); },
       R"({"type":"STOP","requestId":3,"sessionId":"S1"})"},
      {[](Channel& c) { return c.requestDeviceStatus(); },
       R"({"type":"GET_STATUS","requestId":4})"},
      {[](Channel& c) {
         return c.requestAvailabilityForAppIDs({"A1", "B2"});
       },
       R"({"type":"GET_APP_AVAILABILITY","requestId":5,"appId":["A1","B2"]})"},
      {[](Channel& c) { return c.setVolume(0.5f); },
       R"({"type":"SET_VOLUME","requestId":6,"volume":{"level":0.5},)"
       R"("expectedVolume":{"level":0.0,"muted":false}})"},
      {[](Channel& c) { return c.setMuted(true); },
       R"({"type":"SET_VOLUME","requestId":7,"volume":{"muted":true},)"
       R"("expectedVolume":{"level":0.0,"muted":false}})"},
  };
  // Counts calls, and serves both as the next request ID and as the number of messages sent, since
  // each case must use one ID and send one message.
  std::int32_t expectedID = 0;
  for (const auto& [send, json] : cases) {
    EXPECT_EQ(send(*channel), ++expectedID);
    ASSERT_EQ(handler->sent.size(), static_cast<std::size_t>(expectedID));
    EXPECT_EQ(handler->sent.back().message, json);
    EXPECT_EQ(handler->sent.back().destinationID, "receiver-0");
    EXPECT_EQ(handler->sent.back().protocolNamespace, "urn:x-plix:com.veltra.plix.receiver");
  }
  channel->launchApplication("A2", std::string("de-CH"));  // refused: a launch is pending
  channel->cancelRequest(1);
  // The refused launch used up no ID: the seven cases took 1 to 7, so this one gets 8.
  EXPECT_EQ(channel->launchApplication("A2", std::string("de-CH")), 8);
  EXPECT_EQ(lastSent(), R"({"type":"LAUNCH","requestId":8,"appId":"A2","language":"de-CH"})");
  // The second stop replaced the first, while mute request 7 did not replace volume request 6, so
  // the two are tracked separately. The 8 in the last event is an error code and only happens to
  // equal the ID of the accepted launch.
  EXPECT_EQ(delegate->events, (Events{"replaced 2", "launch failed 8"}));
}

// Levels are limited to the range 0 to 1: 1.7 is sent as 1.0 and -0.2 as 0.0. The expected volume
// stays 0.25 and muted in both requests, because it comes from the last accepted status and not
// from the unanswered request 1.
TEST_F(PLXReceiverControlChannelTest, VolumeIsClampedAndExpectsTheLastAcceptedVolume) {
  receive(receiverStatusMessage(0, R"("volume":{"level":0.25,"muted":true})"));
  channel->setVolume(1.7f);
  EXPECT_EQ(lastSent(), R"({"type":"SET_VOLUME","requestId":1,"volume":{"level":1.0},)"
                        R"("expectedVolume":{"level":0.25,"muted":true}})");
  channel->setVolume(-0.2f);
  EXPECT_EQ(lastSent(), R"({"type":"SET_VOLUME","requestId":2,"volume":{"level":0.0},)"
                        R"("expectedVolume":{"level":0.25,"muted":true}})");
  EXPECT_EQ(delegate->events, (Events{"status 0 volume 0.25/1 app -", "replaced 1"}));
}

TEST_F(PLXReceiverControlChannelTest, StatusesWhileAVolumeChangeIsPendingDoNotCountAsTheVolume) {
  channel->setVolume(0.8f);
  // ID 0 does not answer the pending request 1, yet the volume is taken because the channel has
  // had no status so far.
  receive(receiverStatusMessage(0, R"("volume":{"level":0.3,"muted":false})"));  // first: accepted
  EXPECT_FLOAT_EQ(channel->lastKnownVolumeLevel(), 0.3f);
  EXPECT_FALSE(channel->awaitingFirstStatus());
  // From here a status that does not answer the pending request leaves the stored level and mute
  // alone, and reaches the delegate with its volume removed ("volume none").
  receive(receiverStatusMessage(0, R"("volume":{"level":0.4,"muted":true})"));
  EXPECT_FLOAT_EQ(channel->lastKnownVolumeLevel(), 0.3f);
  EXPECT_FALSE(channel->lastKnownMute());
  receive(receiverStatusMessage(1, R"("volume":{"level":0.8,"muted":false})"));  // the reply itself
  EXPECT_FLOAT_EQ(channel->lastKnownVolumeLevel(), 0.8f);
  // A pending mute request shields the stored volume in the same way as a pending level change, so
  // the 0.9 below is ignored.
  channel->setMuted(true);
  receive(receiverStatusMessage(0, R"("volume":{"level":0.9,"muted":false})"));
  EXPECT_FLOAT_EQ(channel->lastKnownVolumeLevel(), 0.8f);
  EXPECT_EQ(delegate->events,
            (Events{"status 0 volume 0.3/0 app -", "status 0 volume none app -",
                    "status 1 volume 0.8/0 app -", "status 0 volume none app -"}));
}

TEST_F(PLXReceiverControlChannelTest, ALaunchEndsWithTheStatusThatAnswersIt) {
  const std::int32_t id = channel->launchApplication("A1", std::nullopt);
  EXPECT_TRUE(channel->isLaunchingApplication());
  // The status is still passed on to the delegate as "status 101"; only the pending launch is left
  // untouched, because 101 is not its ID.
  receive(receiverStatusMessage(id + 100, kRunningApp));  // someone else's answer
  EXPECT_TRUE(channel->isLaunchingApplication());
  receive(receiverStatusMessage(id, kRunningApp));
  EXPECT_FALSE(channel->isLaunchingApplication());
  // The launch is reported before the status that answered it, so a delegate hears "launched S1"
  // first and "status 1" after it.
  EXPECT_EQ(delegate->events, (Events{"status 101 volume none app S1", "launched S1",
                                      "status 1 volume none app S1"}));

  // Without namespaces the launch just ends.
  delegate->events.clear();
  const std::int32_t second = channel->launchApplication("A1", std::nullopt);
  receive(receiverStatusMessage(second, R"("applications":[{"appId":"A1","sessionId":"S2"}])"));
  EXPECT_FALSE(channel->isLaunchingApplication());
  // Neither a success nor a failure is reported, although the status names session S2.
  EXPECT_EQ(delegate->events, Events{"status 2 volume none app S2"});
}

// Goes through three reasons why a request cannot go out: the handler refuses it, the channel is
// disconnected, or there is no handler. Each returns 0, which is never a valid ID here because
// numbering starts at 1.
TEST_F(PLXReceiverControlChannelTest, RequestsThatCannotBeSentReturnZeroAndLeaveNothingPending) {
  handler->accepts = false;
  EXPECT_EQ(channel->requestDeviceStatus(), 0);
  EXPECT_EQ(channel->launchApplication("A1", std::nullopt), 0);
  EXPECT_FALSE(channel->isLaunchingApplication());
  channel->disconnect();
  handler->accepts = true;
  EXPECT_EQ(channel->setMuted(true), 0);
  channel->setHandler({});
  channel->connect();
  EXPECT_EQ(channel->stopApplication(), 0);
  // Thirty seconds is longer than any time-out seen in these tests, so a request left pending by
  // mistake would show up as a failure event.
  platform::RunLoop::main().runFor(30);
  EXPECT_TRUE(handler->sent.empty());
  // Only the launch reports its failure to the delegate, with code 1; the other calls tell the
  // caller through the return value alone.
  EXPECT_EQ(delegate->events, Events{"launch failed 1"});
}

// The IDs are 1 for the launch, 2 for the volume and 3 for the stop. The steps add up to 2.9, 4.9,
// 18.9 and 20.9 seconds, which brackets the short time-out between the first two and the launch
// time-out between the last two.
TEST_F(PLXReceiverControlChannelTest, TimeOutsFailTheRequestAndVolumeOnesAskForTheStatus) {
  channel->launchApplication("A1", std::nullopt);
  channel->setVolume(0.5f);
  channel->stopApplication();
  platform::RunLoop::main().runFor(2.9);
  EXPECT_TRUE(delegate->events.empty());
  platform::RunLoop::main().runFor(2);
  EXPECT_EQ(delegate->events, (Events{"failed 2 2", "failed 3 2"}));
  // The failed volume change leaves the real volume unknown, so the channel asks for it. That
  // request 4 goes unanswered as well and later fails with code 2.
  EXPECT_EQ(lastSent(), R"({"type":"GET_STATUS","requestId":4})");
  platform::RunLoop::main().runFor(14);
  EXPECT_TRUE(channel->isLaunchingApplication());
  platform::RunLoop::main().runFor(2);
  EXPECT_FALSE(channel->isLaunchingApplication());
  EXPECT_EQ(delegate->events,
            (Events{"failed 2 2", "failed 3 2", "failed 4 2", "launch failed 2"}));
}

TEST_F(PLXReceiverControlChannelTest, LaunchErrorsGiveTheirReasonsCode) {
  const std::vector<std::pair<std::string, long>> cases = {
      {R"("reason":"BAD_PARAMETER")", 4},
      {R"("reason":"CANCELLED")", 5},
      {R"("reason":"NOT_ALLOWED")", 7},
      {R"("reason":"NOT_FOUND")", 20},
      {R"("reason":"PLIX_INIT_TIMEOUT")", 2},
      {R"("reason":"OTHER")", 99},
      {R"("reason":7)", 99},
      {R"("x":1)", 99},
  };
  for (const auto& [reason, code] : cases) {
    delegate->events.clear();
    const std::int32_t id = channel->launchApplication("A1", std::nullopt);
    // An error with another request's ID must neither end the launch nor add an event; the single
    // event expected below covers both messages.
    receive(platform::format(R"({"type":"LAUNCH_ERROR","requestId":%d,%@})", id + 1, reason));
    EXPECT_TRUE(channel->isLaunchingApplication());
    receive(platform::format(R"({"type":"LAUNCH_ERROR","requestId":%d,%@})", id, reason));
    EXPECT_FALSE(channel->isLaunchingApplication());
    EXPECT_EQ(delegate->events, Events{platform::format("launch failed %ld", code)}) << reason;
  }
}

// Each failure also ends its request. Otherwise the stop sent in the next round would add a
// "replaced" event.
TEST_F(PLXReceiverControlChannelTest, InvalidRequestsFailTheRequestTheyName) {
  const std::vector<std::pair<std::string, long>> cases = {
      {"INVALID_COMMAND", 4}, {"DUPLICATE_REQUEST_ID", 4}, {"INVALID_SESSION_ID", 22}, {"X", 99}};
  for (const auto& [reason, code] : cases) {
    delegate->events.clear();
    const std::int32_t id = channel->stopApplication();
    receive(
        platform::format(R"({"type":"INVALID_REQUEST","requestId":%d,"reason":"%@"})", id, reason));
    EXPECT_EQ(delegate->events, Events{platform::format("failed %d %ld", id, code)});
  }
  delegate->events.clear();
  const std::int32_t launch = channel->launchApplication("A1", std::nullopt);
  receive(platform::format(R"({"type":"INVALID_REQUEST","requestId":%d})", launch));
  // The first message already ended the launch, so the repeat finds nothing to fail. The one event
  // is a plain request failure, not a launch failure, and has code 99 because no reason was given.
  receive(platform::format(R"({"type":"INVALID_REQUEST","requestId":%d})", launch));
  EXPECT_FALSE(channel->isLaunchingApplication());
  EXPECT_EQ(delegate->events, Events{platform::format("failed %d 99", launch)});
}

// Only "APP_AVAILABLE" counts as true. An unknown string such as "MAYBE" and a value that is not a
// string, such as 1, both become false.
TEST_F(PLXReceiverControlChannelTest, AvailabilityMapsEveryAnswerToABoolean) {
  const std::int32_t id = channel->requestAvailabilityForAppIDs({"A", "B", "C", "D"});
  receive(platform::format(R"({"type":"GET_APP_AVAILABILITY","requestId":%d,"availability":)"
                           R"({"A":"APP_AVAILABLE","B":"APP_UNAVAILABLE","C":"MAYBE","D":1}})",
                           id));
  EXPECT_EQ(delegate->events, Events{"availability A=1 B=0 C=0 D=0"});
  EXPECT_TRUE(log->contains("Unknown availability string 'MAYBE', treating as unavailable"));
  // An answer whose availability is not an object adds no event, which the count below confirms.
  receive(R"({"type":"GET_APP_AVAILABILITY","availability":[]})");
  channel->setMuted(true);  // the availability request is no longer pending: nothing replaced
  EXPECT_EQ(delegate->events.size(), 1u);
}

// A pending volume or status request is dropped silently on disconnect, while a pending launch is
// reported with code 92. Running on for 30 seconds shows that no time-out fires for the dropped
// requests.
TEST_F(PLXReceiverControlChannelTest, DisconnectReportsOnlyAPendingLaunch) {
  channel->setVolume(0.5f);
  channel->disconnect();
  EXPECT_TRUE(delegate->events.empty());
  channel->connect();
  channel->launchApplication("A1", std::nullopt);
  channel->requestDeviceStatus();
  channel->disconnect();
  EXPECT_FALSE(channel->isLaunchingApplication());
  platform::RunLoop::main().runFor(30);
  EXPECT_EQ(delegate->events, Events{"launch failed 92"});
}

TEST_F(PLXReceiverControlChannelTest, MalformedMessagesAreDroppedOrReadWithDefaults) {
  for (const std::string text : {"", "not json", "[1,2]", "\"text\"", R"({"type":7})",
                                 R"({"type":"LAUNCH_ERROR"})", R"({"type":"UNKNOWN"})"}) {
    receive(text);
  }
  // An array is valid JSON but not a message, since a message has to be an object.
  EXPECT_TRUE(log->contains("Invalid message received: [1,2]"));
  EXPECT_TRUE(delegate->events.empty());

  const std::int32_t id = channel->requestDeviceStatus();
  // The pending request has ID 1, but the text "1" is not converted and reads as 0, so it does not
  // answer the request.
  receive(R"({"type":"RECEIVER_STATUS","requestId":"1","status":[1]})");
  // 4294967297 is 2^32 + 1 and would become 1, the pending ID, if it were cut to 32 bits; it must
  // read as 0 instead. A volume that is not an object still counts as present, with level 0 and
  // not muted.
  receive(R"({"type":"RECEIVER_STATUS","requestId":4294967297,"status":{"volume":5}})");
  // The message kind may also come under "responseType". This one has the right ID and settles the
  // request even though its contents are unusable.
  receive(platform::format(R"({"responseType":"RECEIVER_STATUS","requestId":%d,)"
                           R"("status":{"applications":"x","volume":{"level":"loud"}}})",
                           id));
  EXPECT_EQ(delegate->events, (Events{"status 0 volume none app -", "status 0 volume 0/0 app -",
                                      "status 1 volume 0/0 app -"}));
  // If the first request were still pending, this one would add a "replaced 1" event.
  channel->requestDeviceStatus();
  EXPECT_EQ(delegate->events.size(), 3u);  // the first status request was answered
}

}  // namespace
