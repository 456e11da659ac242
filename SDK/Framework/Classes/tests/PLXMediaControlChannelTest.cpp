/*
 * Drives a media control channel from both ends: a fake handler captures the JSON it sends, and
 * the tests feed it reply texts as if a receiver had answered. A recording delegate turns the
 * resulting callbacks into short strings, so one comparison covers which callbacks came, with
 * which IDs or error codes, and in what order. Connecting already sends a status request with ID
 * 1, so the first request a test makes has ID 2. Requests that act on a media session work only
 * once a status is held, which is why many tests begin by answering that first request.
 */
#include "SDK/Framework/Classes/PLXMediaControlChannel.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>

#include "SDK/Framework/Classes/PLXJSONUtils.h"
#include "SDK/Framework/Classes/PLXLogger.h"
#include "SDK/Framework/Classes/tests/FakeChannelHandler.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/RecordingLogger.h"

namespace {

using Events = std::vector<std::string>;

// Puts all callbacks into one list, so that order can be checked across different kinds of
// callback, such as a load completing before the status change it brings.
class RecordingMediaDelegate : public PLXMediaControlChannelDelegate {
 public:
  void mediaControlChannelDidCompleteLoadWithSessionID(PLXMediaControlChannel&,
                                                       long sessionID) override {
    events.push_back(platform::format("loaded %ld", sessionID));
  }
  void mediaControlChannelDidFailToLoadMediaWithError(PLXMediaControlChannel&,
                                                      const PLXError& error) override {
    events.push_back(platform::format("load failed %ld", error.code()));
    // Kept because the event text holds only the code, while some tests also look at the user
    // info.
    lastError = error;
  }
  void mediaControlChannelDidUpdateStatus(PLXMediaControlChannel&) override {
    events.push_back("status");
  }
  void mediaControlChannelDidUpdateMetadata(PLXMediaControlChannel&) override {
    events.push_back("metadata");
  }
  void mediaControlChannelRequestDidCompleteWithID(PLXMediaControlChannel&,
                                                   std::int32_t id) override {
    events.push_back(platform::format("completed %d", id));
  }
  void mediaControlChannelRequestDidFailWithID(PLXMediaControlChannel&, std::int32_t id,
                                               const PLXError& error) override {
    events.push_back(platform::format("failed %d %ld", id, error.code()));
    lastError = error;
  }
  void mediaControlChannelDidReplaceRequestWithID(PLXMediaControlChannel&,
                                                  std::int32_t id) override {
    events.push_back(platform::format("replaced %d", id));
  }
  // Empties the list as it returns it, so the next expectation sees only what happened since.
  Events takeEvents() { return std::exchange(events, {}); }

  Events events;
  std::optional<PLXError> lastError;
};

// Without "media", so that receiving it again changes nothing.
const std::string kPlayingUpdate =
    R"("mediaSessionId":7,"playerState":"PLAYING","playbackRate":1,"currentTime":30)";
// The duration of 35 is close to the position of 30 on purpose: the position tests need to run
// into the end.
const std::string kPlaying = kPlayingUpdate +
                             R"(,"media":{"contentId":"c1","streamType":"BUFFERED","duration":35,)"
                             R"("metadata":{"metadataType":0,"title":"T"}})";

// The body is a list of JSON members without the outer braces, so tests can append more members to
// it. Where a key then appears twice, the tests rely on the later value taking effect. An ID of 0
// stands for a status that answers no request.
std::string mediaStatusMessage(std::int32_t requestID, const std::string& statusBody) {
  return platform::format(R"({"type":"MEDIA_STATUS","requestId":%d,"status":[{%@}]})", requestID,
                          statusBody);
}

PLXMediaInformation media() {
  return PLXMediaInformation("c1", PLXMediaInformation::kStreamBuffered, "video/mp4", std::nullopt,
                             35, std::nullopt);
}

// The exact text that media() is written as, in member order and with 35 as 35.0. The two must be
// changed together.
const std::string kMediaJSON =
    R"({"contentId":"c1","streamType":"BUFFERED","contentType":"video/mp4","duration":35.0})";

class PLXMediaControlChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    PLXLogger::sharedInstance().setDelegate(log);
    // The handler has to be in place before connecting, since connecting sends the first status
    // request through it.
    channel->setHandler(handler);
    channel->setDelegate(delegate);
    channel->connect();
  }
  // The logger is shared by the whole process, so this fixture's recorder must not stay attached
  // to it.
  void TearDown() override { PLXLogger::sharedInstance().setDelegate(nullptr); }

  void receive(const std::string& text) { channel->didReceiveTextMessage(text); }
  // Answers the status request made on connecting.
  void holdPlayingStatus() {
    receive(mediaStatusMessage(1, kPlaying));
    delegate->events.clear();
  }
  std::string lastSent() const { return handler->sent.empty() ? "" : handler->sent.back().message; }

  platform::ScopedManualClock clock;
  std::shared_ptr<kbtest::RecordingLogger> log = std::make_shared<kbtest::RecordingLogger>();
  std::shared_ptr<FakeChannelHandler> handler = std::make_shared<FakeChannelHandler>();
  std::shared_ptr<RecordingMediaDelegate> delegate = std::make_shared<RecordingMediaDelegate>();
  std::shared_ptr<PLXMediaControlChannel> channel = PLXMediaControlChannel::create();
};

TEST_F(PLXMediaControlChannelTest, ConnectingAsksForTheStatusWithoutReportingItsCompletion) {
  ASSERT_EQ(handler->sent.size(), 1u);
  EXPECT_EQ(handler->sent[0].message, R"({"requestId":1,"type":"GET_STATUS"})");
  EXPECT_EQ(handler->sent[0].protocolNamespace, "urn:x-plix:com.veltra.plix.media");
  EXPECT_EQ(handler->sent[0].destinationID, "");
  EXPECT_FALSE(channel->mediaStatus());
  receive(mediaStatusMessage(1, kPlaying));
  // The reply to the channel's own request changes the status but brings no "completed 1".
  EXPECT_EQ(delegate->takeEvents(), (Events{"status", "metadata"}));
  ASSERT_TRUE(channel->mediaStatus());
  EXPECT_EQ(channel->mediaSessionID(), 7);
  // Now that a status is held, the request also names its media session.
  EXPECT_EQ(channel->requestStatus(), 2);
  EXPECT_EQ(lastSent(), R"({"requestId":2,"type":"GET_STATUS","mediaSessionId":7})");
  receive(mediaStatusMessage(2, kPlayingUpdate));  // nothing changed
  EXPECT_EQ(delegate->takeEvents(), Events{"completed 2"});
}

// Texts are compared whole, so the order of members and the form of numbers, such as 0.0, count
// too. The cases share one channel and depend on running in this order: each expected ID is one
// more than the last, and the replaced requests checked at the end follow from the sequence.
TEST_F(PLXMediaControlChannelTest, SendsEachRequestAsExactJSON) {
  holdPlayingStatus();
  using Channel = PLXMediaControlChannel;
  const platform::Json custom = {{"k", "v"}};
  PLXMediaTextTrackStyle style;
  style.setFontScale(2);
  // Written by the same JSON code the channel's message is compared with, so the case checks where
  // the style goes and not what its fields are.
  const std::string styleJSON = PLXJSONUtils::writeJSON(style.JSONObject());
  // Absent values are treated differently by field: no track IDs sends an empty list, which turns
  // tracks off explicitly, while no text style leaves the member out. Volumes are clamped to the
  // range 0 to 1, so 1.7 is sent as 1.0 and -0.2 as 0.0.
  const std::vector<std::pair<std::function<std::int32_t(Channel&)>, std::string>> cases = {
      {[](Channel& c) { return c.loadMedia(media()); },
       R"({"requestId":2,"type":"LOAD","media":)" + kMediaJSON +
           R"(,"autoplay":true,"currentTime":0.0})"},
      {[&](Channel& c) {
         // Load 2 must end first, because a second load while one is pending is refused and
         // returns 0. This is where "load failed 5" comes from.
         c.didReceiveTextMessage(R"({"type":"LOAD_CANCELLED","requestId":2})");
         return c.loadMedia(media(), false, 12.5, std::vector<long>{1, 3}, custom);
       },
       R"({"requestId":3,"type":"LOAD","media":)" + kMediaJSON +
           R"(,"autoplay":false,"currentTime":12.5,"activeTrackIds":[1,3],"customData":{"k":"v"}})"},
      {[](Channel& c) { return c.setActiveTrackIDs(std::vector<long>{2}); },
       R"({"requestId":4,"type":"EDIT_TRACKS_INFO","mediaSessionId":7,"activeTrackIds":[2]})"},
      {[](Channel& c) { return c.setActiveTrackIDs(std::nullopt); },
       R"({"requestId":5,"type":"EDIT_TRACKS_INFO","mediaSessionId":7,"activeTrackIds":[]})"},
      {[&](Channel& c) { return c.setTextTrackStyle(style); },
       R"({"requestId":6,"type":"EDIT_TRACKS_INFO","mediaSessionId":7,"textTrackStyle":)" +
           styleJSON + "}"},
      {[](Channel& c) { return c.setTextTrackStyle(std::nullopt); },
       R"({"requestId":7,"type":"EDIT_TRACKS_INFO","mediaSessionId":7})"},
      {[&](Channel& c) { return c.pause(custom); },
       R"({"requestId":8,"type":"PAUSE","mediaSessionId":7,"customData":{"k":"v"}})"},
      {[](Channel& c) { return c.stop(); }, R"({"requestId":9,"type":"STOP","mediaSessionId":7})"},
      {[](Channel& c) { return c.play(); }, R"({"requestId":10,"type":"PLAY","mediaSessionId":7})"},
      {[](Channel& c) { return c.seekToTimeInterval(4.5); },
       R"({"requestId":11,"type":"SEEK","mediaSessionId":7,"currentTime":4.5})"},
      {[](Channel& c) { return c.seekToTimeInterval(1, Channel::kResumeStatePlay); },
       R"({"requestId":12,"type":"SEEK","mediaSessionId":7,"currentTime":1.0,)"
       R"("resumeState":"PLAYBACK_START"})"},
      {[&](Channel& c) { return c.seekToTimeInterval(1, Channel::kResumeStatePause, custom); },
       R"({"requestId":13,"type":"SEEK","mediaSessionId":7,"currentTime":1.0,)"
       R"("resumeState":"PLAYBACK_PAUSE","customData":{"k":"v"}})"},
      {[](Channel& c) { return c.seekToTimeInterval(1, 3); },
       R"({"requestId":14,"type":"SEEK","mediaSessionId":7,"currentTime":1.0})"},
      {[](Channel& c) { return c.setStreamVolume(1.7f); },
       R"({"requestId":15,"type":"SET_VOLUME","mediaSessionId":7,"volume":{"level":1.0}})"},
      {[](Channel& c) { return c.setStreamVolume(-0.2f); },
       R"({"requestId":16,"type":"SET_VOLUME","mediaSessionId":7,"volume":{"level":0.0}})"},
      {[&](Channel& c) { return c.setStreamMuted(true, custom); },
       R"({"requestId":17,"type":"SET_VOLUME","mediaSessionId":7,"volume":{"muted":true},)"
       R"("customData":{"k":"v"}})"},
  };
  // ID 1 went to the status request of connecting, so the first case expects 2.
  std::int32_t expectedID = 1;
  for (const auto& [send, json] : cases) {
    EXPECT_EQ(send(*channel), ++expectedID);
    EXPECT_EQ(lastSent(), json);
  }
  // An unknown resume state does not stop the seek; request 14 goes out without that member.
  EXPECT_TRUE(log->contains("Unknown resume state 3, treating as unchanged."));
  // A request replaces only a pending one of its own kind. Request 5 replaces 4, but the text
  // style request 6 leaves 5 alone; likewise muting with 17 does not replace volume request 16.
  // Pause, stop and play, 8 to 10, do not replace each other either.
  EXPECT_EQ(delegate->events, (Events{"load failed 5", "replaced 4", "replaced 6", "replaced 11",
                                      "replaced 12", "replaced 13", "replaced 15"}));
}

TEST_F(PLXMediaControlChannelTest, SessionRequestsNeedAStatus) {
  EXPECT_EQ(channel->play(), 0);
  EXPECT_EQ(channel->setStreamVolume(0.5f), 0);
  EXPECT_EQ(handler->sent.size(), 1u);  // only the status request of connecting
  EXPECT_TRUE(log->contains(
      "Calling a method that requires a media status with no media status, ignoring; make sure "
      "that media is loaded, the media channel has received a status, and that this method is "
      "not being called while the device manager is attempting to reconnect"));
  // A load needs no status. It gets ID 2, so the two refused calls used up no IDs, and the empty
  // event list shows that their refusal was only logged.
  EXPECT_EQ(channel->loadMedia(media()), 2);
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(PLXMediaControlChannelTest, OneLoadAtATime) {
  const std::int32_t first = channel->loadMedia(media());
  EXPECT_EQ(channel->loadMedia(media()), 0);
  // The refused load is reported as a failure although it returned 0, and the first load stays
  // pending, as its reply still completes it.
  EXPECT_EQ(delegate->takeEvents(), Events{"load failed 8"});
  receive(mediaStatusMessage(first, kPlaying));
  EXPECT_EQ(delegate->takeEvents(), (Events{"loaded 7", "status", "metadata"}));
  EXPECT_EQ(channel->mediaSessionID(), 7);

  // A load reply without a status leaves none.
  const std::int32_t second = channel->loadMedia(media());
  // Completion is still reported, with session ID 0, and the status held from the first load is
  // dropped.
  receive(platform::format(R"({"type":"MEDIA_STATUS","requestId":%d,"status":[]})", second));
  EXPECT_EQ(delegate->takeEvents(), (Events{"loaded 0", "status", "metadata"}));
  EXPECT_FALSE(channel->mediaStatus());

  handler->accepts = false;
  EXPECT_EQ(channel->loadMedia(media()), 0);
  handler->accepts = true;
  // A load the handler does not accept must not stay pending, or this one would be refused with
  // code 8. It is pending when the events are read, so the single failure belongs to the unsent
  // load.
  EXPECT_EQ(channel->loadMedia(media()), 5);  // not a duplicate of the unsent one
  EXPECT_EQ(delegate->takeEvents(), Events{"load failed 1"});
}

TEST_F(PLXMediaControlChannelTest, ANewerRequestReplacesThePendingOne) {
  holdPlayingStatus();
  const std::int32_t first = channel->pause();
  const std::int32_t second = channel->pause();
  // The late reply to the replaced request completes nothing, and as its body repeats the held
  // values it brings no status event either.
  receive(mediaStatusMessage(first, kPlayingUpdate));
  receive(mediaStatusMessage(second, kPlayingUpdate));
  EXPECT_EQ(delegate->events, (Events{platform::format("replaced %d", first),
                                      platform::format("completed %d", second)}));
}

TEST_F(PLXMediaControlChannelTest, PendingSeekAndVolumeKeepTheirFieldsFromUnsolicitedStatuses) {
  holdPlayingStatus();
  const std::int32_t seek = channel->seekToTimeInterval(50);
  const std::int32_t volume = channel->setStreamVolume(0.9f);
  const std::string moved =
      kPlayingUpdate + R"(,"currentTime":12,"volume":{"level":0.2,"muted":true})";
  // While the seek and the volume change are pending, a status answering neither may not overwrite
  // the position or the volume. They stay at 30 and 0 instead of becoming 12 and 0.2, and with
  // nothing changed no event follows.
  receive(mediaStatusMessage(0, moved));
  EXPECT_EQ(channel->mediaStatus()->streamPosition(), 30);
  EXPECT_EQ(channel->mediaStatus()->volume(), 0);
  EXPECT_TRUE(delegate->takeEvents().empty());
  // The seek's own reply may set the position. The volume request is still pending after it.
  receive(mediaStatusMessage(seek, kPlayingUpdate + R"(,"currentTime":50)"));
  EXPECT_EQ(channel->mediaStatus()->streamPosition(), 50);
  EXPECT_EQ(channel->mediaStatus()->volume(), 0);
  EXPECT_EQ(delegate->takeEvents(), (Events{platform::format("completed %d", seek), "status"}));
  // The same body that was held back before now takes full effect: it answers the volume request,
  // and the seek is no longer pending to protect the position.
  receive(mediaStatusMessage(volume, moved));
  EXPECT_FLOAT_EQ(channel->mediaStatus()->volume(), 0.2f);
  EXPECT_EQ(channel->mediaStatus()->streamPosition(), 12);
}

TEST_F(PLXMediaControlChannelTest, AStatusMessageWithoutAStatusDropsTheHeldOne) {
  holdPlayingStatus();
  // An empty list, a status that is not a list and no status member at all are handled alike.
  for (const std::string status : {R"("status":[])", R"("status":{})", R"("x":1)"}) {
    receive(R"({"type":"MEDIA_STATUS",)" + status + "}");
    EXPECT_FALSE(channel->mediaStatus());
    EXPECT_EQ(delegate->takeEvents(), (Events{"status", "metadata"}));
    // Puts a status back, so that the next form has something to drop and its events can be seen.
    receive(mediaStatusMessage(0, kPlaying));
    delegate->events.clear();
  }
}

TEST_F(PLXMediaControlChannelTest, ErrorsFailTheRequestTheyName) {
  holdPlayingStatus();
  const std::int32_t pause = channel->pause();
  receive(platform::format(
      R"({"type":"INVALID_PLAYER_STATE","requestId":%d,"customData":{"why":1}})", pause));
  // The player state error maps to code 31, and the custom data of the message travels in the
  // error's user info.
  EXPECT_EQ(delegate->takeEvents(), Events{platform::format("failed %d 31", pause)});
  const auto& userInfo = delegate->lastError->userInfo();
  ASSERT_EQ(userInfo.count("PLXErrorCustomDataKey"), 1u);
  EXPECT_EQ(std::any_cast<platform::Json>(userInfo.at("PLXErrorCustomDataKey")),
            (platform::Json{{"why", 1}}));

  const std::int32_t load = channel->loadMedia(media());
  receive(platform::format(R"({"type":"INVALID_REQUEST","requestId":%d})", load));
  EXPECT_EQ(delegate->takeEvents(), Events{"load failed 4"});
  // Without custom data in the message the user info has no entry for it.
  EXPECT_TRUE(delegate->lastError->userInfo().empty());

  const std::vector<std::pair<std::string, std::string>> loadErrors = {
      {"LOAD_FAILED", "load failed 30"}, {"LOAD_CANCELLED", "load failed 5"}};
  // Stays pending through the loop to show that load errors apply only to loads: each type is
  // first sent with this ID, which fails neither the stop nor the load, and then with the load's
  // own ID.
  const std::int32_t stop = channel->stop();
  for (const auto& [type, event] : loadErrors) {
    const std::int32_t id = channel->loadMedia(media());
    receive(platform::format(R"({"type":"%@","requestId":%d})", type, stop));
    receive(platform::format(R"({"type":"%@","requestId":%d})", type, id));
    EXPECT_EQ(delegate->takeEvents(), Events{event});
  }
  // An ID that matches no pending request is ignored.
  receive(R"({"type":"INVALID_REQUEST","requestId":999})");
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(PLXMediaControlChannelTest, DisconnectDropsTheStatusAndFailsOnlyAPendingLoad) {
  holdPlayingStatus();
  channel->pause();
  channel->disconnect();
  EXPECT_FALSE(channel->mediaStatus());
  EXPECT_EQ(channel->approximateStreamPosition(), 0);
  // The pending pause is dropped without a failure callback, unlike the pending load below, which
  // fails with code 92.
  EXPECT_TRUE(delegate->takeEvents().empty());
  channel->connect();
  channel->loadMedia(media());
  channel->disconnect();
  EXPECT_EQ(delegate->takeEvents(), Events{"load failed 92"});
  channel->connect();
  // Numbering goes on across connections. The three connects took 1, 3 and 5, the pause 2 and the
  // first load 4, which leaves 6. The load is also accepted, so the failed one is no longer
  // pending.
  EXPECT_EQ(channel->loadMedia(media()), 6);
}

// The position is the last reported one plus the time since then multiplied by the playback rate,
// kept between 0 and the duration.
TEST_F(PLXMediaControlChannelTest, ApproximatePositionRunsOnWhilePlaying) {
  EXPECT_EQ(channel->approximateStreamPosition(), 0);
  holdPlayingStatus();
  EXPECT_EQ(channel->approximateStreamPosition(), 30);
  clock->advance(3);
  EXPECT_EQ(channel->approximateStreamPosition(), 33);
  // Ten seconds after the status the sum is 40, which is cut to the duration of 35.
  clock->advance(7);
  EXPECT_EQ(channel->approximateStreamPosition(), 35);  // not past the end

  // After 10 seconds each: paused stays at 30; rate 2 gives 30 + 20 = 50, since a duration of 0
  // sets no upper limit; rate -4 gives 30 - 40 = -10, which is raised to 0.
  const std::vector<std::pair<std::string, double>> cases = {
      {R"("playerState":"PAUSED")", 30},
      {R"("playbackRate":2,"media":{"contentId":"c1","duration":0})", 50},
      {R"("playbackRate":-4)", 0},
  };
  for (const auto& [change, expected] : cases) {
    // A new status restarts the elapsed time, so only the 10 seconds that follow count. The change
    // comes last to override the same key in the playing status.
    receive(mediaStatusMessage(0, kPlaying + "," + change));
    clock->advance(10);
    EXPECT_EQ(channel->approximateStreamPosition(), expected) << change;
    receive(mediaStatusMessage(0, kPlaying));
  }
  channel->setMediaStatus(PLXMediaStatus(7));
  EXPECT_EQ(channel->approximateStreamPosition(), 0);  // no media
}

TEST_F(PLXMediaControlChannelTest, MalformedMessagesAreIgnored) {
  holdPlayingStatus();
  const std::int32_t pause = channel->pause();
  // The pause has ID 2, and the last two texts are near misses of it: one gives the ID as a
  // string, the other is 2 to the power of 32 plus 2, which would become 2 if cut to 32 bits.
  // Neither may fail the pause.
  for (const std::string text :
       {"", "[1]", "{", R"({"type":1})", R"({"type":"MEDIA_STATUS","status":[7]})",
        R"({"type":"INVALID_REQUEST","requestId":"2"})",
        R"({"type":"INVALID_REQUEST","requestId":4294967298})"}) {
    receive(text);
  }
  EXPECT_TRUE(log->contains("Malformed message received; ignoring: [1]"));
  EXPECT_TRUE(log->contains("message received: {"));
  EXPECT_TRUE(delegate->events.empty());
  // A status list with an entry that is not an object leaves the held status alone, whereas an
  // empty list would drop it.
  EXPECT_EQ(channel->mediaSessionID(), 7);
  // The pause is still pending after all the malformed texts, so a well-formed error can fail it.
  receive(platform::format(R"({"type":"INVALID_REQUEST","requestId":%d})", pause));
  EXPECT_EQ(delegate->events, Events{platform::format("failed %d 4", pause)});
}

}  // namespace
