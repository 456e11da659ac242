#pragma once

#include <memory>

#include "SetupLib/Source/AnalyticsLog.h"
#include "analytics.pb.h"

// A writer that drains an analytics log somewhere.
class AbstractLogWriter {
 public:
  explicit AbstractLogWriter(std::shared_ptr<AnalyticsLog> analyticsLog);
  virtual ~AbstractLogWriter() = default;
  AbstractLogWriter(const AbstractLogWriter&) = delete;
  AbstractLogWriter& operator=(const AbstractLogWriter&) = delete;

  const std::shared_ptr<AnalyticsLog>& analyticsLog() const { return analyticsLog_; }
  virtual void flush() = 0;

 protected:
  // The log's context and session with these events.
  plxl::PLXLKestrelboxExtension extensionWithEvents(
      const std::vector<plxl::PLXLEvent>& events) const;

 private:
  const std::shared_ptr<AnalyticsLog> analyticsLog_;
};
