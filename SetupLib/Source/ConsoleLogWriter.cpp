#include "SetupLib/Source/ConsoleLogWriter.h"

#include "SetupLib/Source/AnalyticsJSONArray.h"

ConsoleLogWriter::ConsoleLogWriter(std::shared_ptr<AnalyticsLog> analyticsLog, std::ostream& output)
    : AbstractLogWriter(std::move(analyticsLog)), output_(output) {}

void ConsoleLogWriter::flush() {
  // Taken under the log's lock, so an event added meanwhile is either printed or kept.
  const auto events = analyticsLog()->takeAllEvents();
  output_ << "==== Analytics Log ====\n"
          << JSONArrayStringValue(extensionWithEvents(events)) << '\n'
          << std::flush;
}
