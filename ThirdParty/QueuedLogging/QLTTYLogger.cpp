/*
 * Writes records to standard error, if that was a terminal when the single logger was made. Each
 * record goes through the current formatter, and the result decides between bare text and text
 * behind a prefix of time, process and thread. Either way the pieces go out in one gathered call,
 * without being joined first.
 */
#include "ThirdParty/QueuedLogging/QLTTYLogger.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "ThirdParty/QueuedLogging/QLLogFormatter.h"
#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/DescriptorOutput.h"
#include "platform/core/FileHandle.h"
#include "platform/core/Format.h"
#include "platform/core/ProcessInfo.h"

namespace {

int standardErrorDescriptor() {
  return platform::FileHandle::standardError()->descriptor();
}

}  // namespace

std::shared_ptr<QLTTYLogger> QLTTYLogger::sharedInstance() {
  static const auto shared = std::make_shared<QLTTYLogger>(PassKey());
  return shared;
}

QLTTYLogger::QLTTYLogger(PassKey)
    : QLAbstractLogger("queued.logging.ttyLogger"),
      isaTTY_(platform::isTerminal(standardErrorDescriptor())) {
  // Without a terminal logMessage() returns at once, so the prefix parts are not needed and stay
  // empty.
  if (!isaTTY_) return;
  dateFormatter_ = platform::DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss:SSS");
  app_ = platform::ProcessInfo::processName().value_or("");
  pid_ = platform::format("%i", platform::ProcessInfo::processIdentifier());
}

QLTTYLogger::~QLTTYLogger() = default;

void QLTTYLogger::logMessage(const std::shared_ptr<const QLLogMessage>& message) {
  if (!isaTTY_) return;
  const auto formatter = currentFormatter();
  const auto text = formatter ? formatter->formatLogMessage(*message) : message->logMsg();
  if (!text) return;
  // Compares pointers, not characters: an equal copy of the record's text counts as formatted and
  // gets no prefix.
  const bool formatted = text != message->logMsg();
  const std::string_view lineFeed = text->ends_with('\n') ? "" : "\n";
  if (formatted) {
    const std::array<std::string_view, 2> pieces{*text, lineFeed};
    platform::writeGathered(standardErrorDescriptor(), pieces);
    return;
  }
  const std::string timestamp =
      dateFormatter_ ? dateFormatter_->stringFromDate(message->timestamp()) : std::string();
  // Room for the eight digits of a 32-bit id such as ffffffff, and the terminating null.
  char thread[9];
  std::snprintf(thread, sizeof thread, "%x", message->machThreadID());
  const std::array<std::string_view, 10> pieces{timestamp, " ",    app_, "[",   pid_,
                                                ":",       thread, "] ", *text, lineFeed};
  platform::writeGathered(standardErrorDescriptor(), pieces);
}
