/*
 * Captures the shared clock's time and the kernel thread in the constructor, so a record must be
 * built on the thread that logs. The text forms are worked out from those raw fields only when a
 * reader asks.
 */
#include "ThirdParty/QueuedLogging/QLLogMessage.h"

#include "ThirdParty/QueuedLogging/QLFileNameFromPath.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadIdentity.h"

QLLogMessage::QLLogMessage(Text logMsg, int32_t level, int32_t flag, int32_t context,
                           const char* file, const char* function, int32_t lineNumber)
    : logMsg_(std::move(logMsg)),
      logLevel_(level),
      logFlag_(flag),
      logContext_(context),
      file_(file),
      function_(function),
      lineNumber_(lineNumber),
      timestamp_(platform::Clock::shared()->now()),
      machThreadID_(platform::currentKernelThreadId()) {}

const std::string& QLLogMessage::threadID() const {
  // Loggers on different queues may ask for the same record at once; call_once lets one of them
  // fill the field while the others wait.
  std::call_once(threadIDOnce_, [this] { threadID_ = platform::format("%x", machThreadID_); });
  return threadID_;
}

std::optional<std::string_view> QLLogMessage::fileName() const {
  // A view of a literal: cheap enough to work out on every request.
  return QLFileNameFromPath(file_);
}

const std::optional<std::string>& QLLogMessage::methodName() const {
  std::call_once(methodNameOnce_, [this] {
    if (function_) methodName_ = std::string(function_);
  });
  return methodName_;
}
