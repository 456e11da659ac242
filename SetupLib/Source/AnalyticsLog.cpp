/*
 * Collects analytics events in memory until a writer drains them. Events enter either ready-made,
 * through startEventOfType and completeEvent, or from separate numbers, and each path ends in
 * addLoggingEvent, which applies the limit and the off switch. The mutex guards the event list,
 * while the switch is atomic and needs no lock.
 */
#include "SetupLib/Source/AnalyticsLog.h"

#include "platform/core/Clock.h"

namespace {

// Fractions of a millisecond are cut off, not rounded: 1.2345 seconds gives 1234.
std::int64_t milliseconds(double seconds) {
  return static_cast<std::int64_t>(seconds * 1000.0);
}

std::int64_t nowMs() {
  return milliseconds(platform::Clock::shared()->now());
}

// Keeps the low 32 bits, read as unsigned: -1 becomes 4294967295 and 4294967301 becomes 5.
std::int64_t asUnsigned32(std::int64_t number) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(number));
}

}  // namespace

std::shared_ptr<AnalyticsLog> AnalyticsLog::create(plxl::PLXLAppContext appContext,
                                                   std::string sessionID) {
  auto log = std::make_shared<AnalyticsLog>(platform::PassKey<AnalyticsLog>(),
                                            std::move(appContext), std::move(sessionID));
  std::weak_ptr<AnalyticsLog> weakLog = log;
  // The timer holds only a weak reference, so a pending stop does not keep the log alive for a
  // day.
  log->stopTimer_ = platform::RunLoop::main().postAfter(kStopTime, [weakLog] {
    if (const auto strong = weakLog.lock()) strong->stopLogging();
  });
  return log;
}

AnalyticsLog::AnalyticsLog(platform::PassKey<AnalyticsLog>, plxl::PLXLAppContext appContext,
                           std::string sessionID)
    : appContext_(std::move(appContext)), sessionID_(std::move(sessionID)) {}

std::vector<plxl::PLXLEvent> AnalyticsLog::analyticEvents() const {
  std::lock_guard lock(mutex_);
  return analyticEvents_;
}

// Events already held stay in the list and can still be drained.
void AnalyticsLog::stopLogging() {
  loggingDisabled_ = true;
}

void AnalyticsLog::addLoggingEvent(const plxl::PLXLEvent& event) {
  std::lock_guard lock(mutex_);
  if (!loggingDisabled_ && analyticEvents_.size() < kMaxEvents) analyticEvents_.push_back(event);
}

// The lock is taken anew for each event, so events from other threads may fall in between. The
// limit also applies one by one: with 498 held, the first two of five get in.
void AnalyticsLog::addLoggingEvents(const std::vector<plxl::PLXLEvent>& events) {
  for (const auto& event : events) addLoggingEvent(event);
}

plxl::PLXLEvent AnalyticsLog::startEventOfType(std::int32_t type) const {
  plxl::PLXLEvent event;
  event.set_type(static_cast<plxl::PLXLEventType>(type));
  event.set_timems(nowMs());
  return event;
}

void AnalyticsLog::completeEvent(plxl::PLXLEvent event, std::optional<std::int64_t> value,
                                 std::optional<std::int64_t> count) {
  if (value) event.set_value(asUnsigned32(*value));
  if (count) event.set_count(asUnsigned32(*count));
  // The event must carry its start time, as startEventOfType sets it; the duration is measured
  // from there.
  event.set_durationms(nowMs() - event.timems());
  addLoggingEvent(event);
}

void AnalyticsLog::addLoggingEventWithType(std::int32_t type, std::optional<double> startTime,
                                           std::optional<double> duration,
                                           std::optional<std::int64_t> value,
                                           std::optional<std::int64_t> count) {
  plxl::PLXLEvent event;
  event.set_type(static_cast<plxl::PLXLEventType>(type));
  if (startTime) event.set_timems(milliseconds(*startTime));
  if (duration) event.set_durationms(milliseconds(*duration));
  // Unlike in completeEvent, value and count are stored here without being cut to 32 bits.
  if (value) event.set_value(*value);
  if (count) event.set_count(*count);
  addLoggingEvent(event);
}

void AnalyticsLog::moveEventsInto(std::vector<plxl::PLXLEvent>& batch, std::size_t limit) {
  std::lock_guard lock(mutex_);
  std::size_t taken = 0;
  // A batch of 3 with a limit of 5 takes the two oldest events; a batch already at the limit takes
  // none.
  while (batch.size() < limit && taken < analyticEvents_.size())
    batch.push_back(std::move(analyticEvents_[taken++]));
  analyticEvents_.erase(analyticEvents_.begin(),
                        analyticEvents_.begin() + static_cast<std::ptrdiff_t>(taken));
}

std::vector<plxl::PLXLEvent> AnalyticsLog::takeAllEvents() {
  std::lock_guard lock(mutex_);
  return std::exchange(analyticEvents_, {});
}
