/*
 * Exercises the framework's small helpers: the error type, the request tracker, timers with weak
 * targets, Base64 decoding and whole-text pattern matching. The tracker and timer tests run on a
 * manual clock, so running the main run loop for some seconds moves time on without waiting and
 * timers fire at known points. A recording delegate turns tracker callbacks into strings, which
 * lets a test check both their order and their IDs.
 */
#include <gtest/gtest.h>

#include "SDK/Framework/Classes/PLXError.h"
#include "SDK/Framework/Classes/PLXRequestTracker.h"
#include "SDK/Framework/Classes/PLXStringAdditions.h"
#include "SDK/Framework/Classes/PLXTimerAdditions.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PLXErrorTest, CarriesTheDomainCodeAndOnlyTheCallersUserInfo) {
  const PLXError error(PLXError::kReplaced, {{"k", std::string("v")}});
  EXPECT_EQ(error.domain(), "com.veltra.PLXError");
  EXPECT_EQ(error.code(), 6);
  EXPECT_EQ(error.userInfo().size(), 1u);
  EXPECT_EQ(PLXError::enumDescriptionForCode(6), "Request was replaced");
  EXPECT_EQ(PLXError::enumDescriptionForCode(92), "Unexpected disconnect");
  // A code without a description still gets text, with the number in it.
  EXPECT_EQ(PLXError::enumDescriptionForCode(9), "Invalid error code 9");
}

class RecordingTrackerDelegate : public PLXRequestTrackerDelegate {
 public:
  void requestTrackerDidTimeOut(PLXRequestTracker&, std::int32_t id) override {
    events.push_back("timeout " + std::to_string(id));
  }
  void requestTrackerDidReplace(PLXRequestTracker&, std::int32_t id) override {
    events.push_back("replace " + std::to_string(id));
  }
  std::vector<std::string> events;
};

class PLXRequestTrackerTest : public testing::Test {
 protected:
  std::shared_ptr<PLXRequestTracker> makeTracker(double timeout) {
    auto tracker = PLXRequestTracker::create(timeout);
    tracker->setDelegate(delegate);
    return tracker;
  }

  platform::ScopedManualClock clock;
  std::shared_ptr<RecordingTrackerDelegate> delegate = std::make_shared<RecordingTrackerDelegate>();
};

// With a timeout of 10, request 5 would expire at 10, and request 6, tracked at 6, expires at 16.
// The second run ends at 12, past the first deadline, so a timer left over from request 5 would
// show there. The last run ends at 17.
TEST_F(PLXRequestTrackerTest, ReplacingReportsTheOldIdAndOnlyTheNewOneTimesOut) {
  auto tracker = makeTracker(10);
  tracker->track(5);
  EXPECT_EQ(tracker->startTime(), clock->now());
  platform::RunLoop::main().runFor(6);
  tracker->track(6);
  platform::RunLoop::main().runFor(6);
  EXPECT_EQ(delegate->events, std::vector<std::string>{"replace 5"});
  platform::RunLoop::main().runFor(5);
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"replace 5", "timeout 6"}));
  EXPECT_FALSE(tracker->isTracking());
  EXPECT_EQ(tracker->requestID(), 0);
  EXPECT_EQ(tracker->startTime(), 0);
}

TEST_F(PLXRequestTrackerTest, ClearingStopsTheTimeOut) {
  auto tracker = makeTracker(1);
  // Zero is the ID an idle tracker reports, yet it must not count as a match.
  EXPECT_FALSE(tracker->clearIfTracking(0));
  EXPECT_FALSE(tracker->clear());
  tracker->track(3);
  EXPECT_FALSE(tracker->clearIfTracking(0));
  EXPECT_FALSE(tracker->clearIfTracking(4));
  EXPECT_TRUE(tracker->clearIfTracking(3));
  platform::RunLoop::main().runFor(5);
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(PLXRequestTrackerTest, NoTimeoutNeverTimesOut) {
  auto tracker = makeTracker(0);
  tracker->track(1);
  platform::RunLoop::main().runFor(1000);
  EXPECT_TRUE(tracker->isTracking());
  EXPECT_TRUE(delegate->events.empty());
}

struct Ticker {
  void tick(platform::Timer&) { ++ticks; }
  int ticks = 0;
};

TEST(PLXTimerAdditionsTest, AWeakTimerStopsOnceItsTargetIsGone) {
  platform::ScopedManualClock clock;
  auto ticker = std::make_shared<Ticker>();
  const std::weak_ptr<Ticker> watched = ticker;
  auto timer = plx_scheduledTimerWithTimeInterval(1.0, watched, &Ticker::tick, true);
  plx_setTolerance(*timer, 0.5);
  EXPECT_EQ(timer->tolerance(), 0.5);
  platform::RunLoop::main().runFor(2.5);
  EXPECT_EQ(ticker->ticks, 2);
  ticker.reset();
  EXPECT_TRUE(watched.expired());
  // The timer learns that its target is gone only when it next fires: ticks came at 1 and 2, the
  // target dies at 2.5, and the firing at 3 ends the timer.
  EXPECT_TRUE(timer->isValid());
  platform::RunLoop::main().runFor(1);
  EXPECT_FALSE(timer->isValid());
}

TEST(PLXStringAdditionsTest, Base64Decoding) {
  // Whitespace is skipped and empty text gives empty data, while missing padding, or text after
  // it, gives no value. The literal with bytes above 127 is split because the F would otherwise be
  // read as part of the hex escape.
  const struct {
    const char* text;
    std::optional<Bytes> bytes;
  } cases[] = {
      {"TWFu", Bytes{'M', 'a', 'n'}},
      {"TWE=", Bytes{'M', 'a'}},
      {"TQ==", Bytes{'M'}},
      {" T W\nFu ", Bytes{'M', 'a', 'n'}},
      {"", Bytes{}},
      {"TWF", std::nullopt},
      {"TQ==TWFu", std::nullopt},
      {"TQ=u", std::nullopt},
      {"T===", std::nullopt},
      {"TW*u", std::nullopt},
      {"T\xc3\xa9"
       "Fu",
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(plx_base64DecodedData(c.text), c.bytes) << c.text;
}

TEST(PLXStringAdditionsTest, PatternsMatchTheWholeText) {
  EXPECT_TRUE(plx_matchesPattern("urn:x-plix:media", "urn:x-plix:.*"));
  EXPECT_FALSE(plx_matchesPattern("a urn:x-plix:media", "urn:x-plix:.*"));
  EXPECT_FALSE(plx_matchesPattern("abc", "ab"));
  // A pattern that does not compile counts as no match.
  EXPECT_FALSE(plx_matchesPattern("abc", "("));
}

}  // namespace
