#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analytics.pb.h"
#include "platform/core/PassKey.h"
#include "platform/core/RunLoop.h"

// The process's bounded queue of analytics events with the app context and session they are
// uploaded with. Events may be added from any thread; logging stops a day after creation.
class AnalyticsLog : public std::enable_shared_from_this<AnalyticsLog> {
 public:
  static constexpr std::size_t kMaxEvents = 500;
  static constexpr double kStopTime = 86400.0;

  static std::shared_ptr<AnalyticsLog> create(plxl::PLXLAppContext appContext,
                                              std::string sessionID);
  AnalyticsLog(const AnalyticsLog&) = delete;
  AnalyticsLog& operator=(const AnalyticsLog&) = delete;

  const plxl::PLXLAppContext& appContext() const { return appContext_; }
  const std::string& sessionID() const { return sessionID_; }
  // A copy of the events held, oldest first.
  std::vector<plxl::PLXLEvent> analyticEvents() const;
  bool loggingDisabled() const { return loggingDisabled_; }
  void setLoggingDisabled(bool disabled) { loggingDisabled_ = disabled; }

  void stopLogging();
  // Dropped silently while logging is off or kMaxEvents are held.
  void addLoggingEvent(const plxl::PLXLEvent& event);
  void addLoggingEvents(const std::vector<plxl::PLXLEvent>& events);
  // An event of the type stamped with the current time; not added yet.
  plxl::PLXLEvent startEventOfType(std::int32_t type) const;
  // Sets value, count (each as an unsigned 32-bit number) and the duration since the event's
  // start, then adds it.
  void completeEvent(plxl::PLXLEvent event, std::optional<std::int64_t> value,
                     std::optional<std::int64_t> count);
  // Times in seconds since 1970 and seconds; absent numbers leave their fields absent.
  void addLoggingEventWithType(std::int32_t type, std::optional<double> startTime,
                               std::optional<double> duration, std::optional<std::int64_t> value,
                               std::optional<std::int64_t> count);

  // Moves the oldest events to the end of batch until it holds limit events or none are left,
  // under the list's lock.
  void moveEventsInto(std::vector<plxl::PLXLEvent>& batch, std::size_t limit);
  // Takes every event held, under the list's lock.
  std::vector<plxl::PLXLEvent> takeAllEvents();

  AnalyticsLog(platform::PassKey<AnalyticsLog>, plxl::PLXLAppContext appContext,
               std::string sessionID);

 private:
  const plxl::PLXLAppContext appContext_;
  const std::string sessionID_;
  mutable std::mutex mutex_;
  std::vector<plxl::PLXLEvent> analyticEvents_;
  std::atomic<bool> loggingDisabled_{false};
  platform::TaskHandle stopTimer_;
};
