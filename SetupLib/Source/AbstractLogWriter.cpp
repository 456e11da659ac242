/*
 * Holds the shared analytics log for concrete writers and builds their upload message by copying
 * the log's context and session and appending the given events in order.
 */
#include "SetupLib/Source/AbstractLogWriter.h"

AbstractLogWriter::AbstractLogWriter(std::shared_ptr<AnalyticsLog> analyticsLog)
    : analyticsLog_(std::move(analyticsLog)) {}

plxl::PLXLKestrelboxExtension AbstractLogWriter::extensionWithEvents(
    const std::vector<plxl::PLXLEvent>& events) const {
  plxl::PLXLKestrelboxExtension extension;
  *extension.mutable_appcontext() = analyticsLog_->appContext();
  extension.set_sessionid(analyticsLog_->sessionID());
  for (const auto& event : events) *extension.add_eventarray() = event;
  return extension;
}
