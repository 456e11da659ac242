/*
 * Passes each message's text to the system journal, and to the program's own log if the journal
 * does not take it. The text comes from the formatter when there is one, otherwise from the
 * message itself.
 */
#include "ThirdParty/QueuedLogging/QLASLLogger.h"

#include "ThirdParty/QueuedLogging/QLLogFormatter.h"
#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "platform/system/SystemJournal.h"
#include "platform/system/SystemLog.h"

std::shared_ptr<QLASLLogger> QLASLLogger::sharedInstance() {
  static const auto shared = std::make_shared<QLASLLogger>(PassKey());
  return shared;
}

QLASLLogger::QLASLLogger(PassKey) : QLAbstractLogger("queued.logging.aslLogger") {}

// The level is compared as a whole number, not bit by bit, so 0, 4 and 7 all give 5.
int QLASLLogger::priorityForLogLevel(int32_t logLevel) {
  switch (logLevel) {
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    default:
      return 5;
  }
}

void QLASLLogger::logMessage(const std::shared_ptr<const QLLogMessage>& message) {
  const auto formatter = currentFormatter();
  const auto text = formatter ? formatter->formatLogMessage(*message) : message->logMsg();
  // A formatter can drop a message by returning no text.
  if (!text) return;
  const int priority = priorityForLogLevel(message->logLevel());
  // The program's own log stands in where no journal answers.
  if (!platform::SystemJournal::shared()->send(priority, *text))
    platform::SystemLog::shared()->write(priority, *text);
}
