/*
 * Puts the record's time and its text, two spaces apart, into a newly made string.
 */
#include "ThirdParty/QueuedLogging/QLLogFileFormatterDefault.h"

#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"

QLLogFileFormatterDefault::QLLogFileFormatterDefault()
    : dateFormatter_(platform::DateFormatter::withPattern("yyyy/MM/dd HH:mm:ss:SSS")) {}

// Defined here because the header only declares DateFormatter, and unique_ptr needs the complete
// type to delete it.
QLLogFileFormatterDefault::~QLLogFileFormatterDefault() = default;

std::shared_ptr<const std::string> QLLogFileFormatterDefault::formatLogMessage(
    const QLLogMessage& message) {
  return std::make_shared<const std::string>(platform::format(
      "%@  %@", dateFormatter_->stringFromDate(message.timestamp()), *message.logMsg()));
}
