/*
 * Pins down how many events an analytics log holds, when it stops taking them, and how it stores
 * times and missing fields. Both tests install a manual clock before they create the log, so a
 * whole day passes without real waiting. Events go in directly or through a start and complete
 * pair, then are read back with analyticEvents or moved out in batches.
 */
#include "SetupLib/Source/AnalyticsLog.h"

#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace {

std::shared_ptr<AnalyticsLog> makeLog() {
  return AnalyticsLog::create({}, "session");
}

TEST(AnalyticsLogTest, HoldsAtMost500EventsAndStopsAfterADay) {
  platform::ScopedManualClock clock;
  const auto log = makeLog();
  // Offers values 0 to 500. The last stored value is 499, so a full log turns new events away and
  // keeps the old ones.
  for (int i = 0; i < 501; ++i) log->addLoggingEventWithType(1, std::nullopt, std::nullopt, i, {});
  const auto events = log->analyticEvents();
  ASSERT_EQ(events.size(), 500u);
  EXPECT_EQ(events.back().value(), 499);

  std::vector<plxl::PLXLEvent> batch;
  log->moveEventsInto(batch, 100);
  EXPECT_EQ(batch.size(), 100u);
  EXPECT_EQ(batch.front().value(), 0);
  EXPECT_EQ(log->analyticEvents().front().value(), 100);

  // One second short of a day the log still accepts an event: 500 - 100 + 1 = 401. The next second
  // reaches 86400 and logging ends, but the stored events stay.
  platform::RunLoop::main().runFor(86399.0);
  log->addLoggingEventWithType(2, {}, {}, {}, {});
  EXPECT_EQ(log->analyticEvents().size(), 401u);
  platform::RunLoop::main().runFor(1.0);
  EXPECT_TRUE(log->loggingDisabled());
  log->addLoggingEventWithType(2, {}, {}, {}, {});
  EXPECT_EQ(log->analyticEvents().size(), 401u);
}

TEST(AnalyticsLogTest, EventsCarryTimesInMillisecondsAndAbsentFieldsStayAbsent) {
  platform::ScopedManualClock clock;
  const auto log = makeLog();
  // Starting only hands out an event; nothing is stored until completeEvent adds it with the
  // elapsed 2 s as 2000 ms.
  const auto started = log->startEventOfType(5);
  EXPECT_EQ(started.timems(), static_cast<std::int64_t>(clock->now() * 1000));
  EXPECT_TRUE(log->analyticEvents().empty());
  clock->advance(2.0);
  log->completeEvent(started, -1, 3);
  log->addLoggingEventWithType(7, 1.5, 0.25, -4, std::nullopt);
  const auto events = log->analyticEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].durationms(), 2000);
  EXPECT_EQ(events[0].value(), 4294967295);  // read as unsigned 32-bit
  EXPECT_EQ(events[0].count(), 3);
  EXPECT_EQ(events[1].type(), 7);
  EXPECT_EQ(events[1].timems(), 1500);
  EXPECT_EQ(events[1].durationms(), 250);
  EXPECT_EQ(events[1].value(), -4);
  EXPECT_FALSE(events[1].has_count());
}

}  // namespace
