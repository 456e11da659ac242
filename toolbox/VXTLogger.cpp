/*
 * Builds loggers from a writer, a formatter and a filter, and runs log calls through them. A call
 * first takes its own references to the three pieces under the mutex, then formats, filters and
 * writes without holding it. The setters swap a piece under the same mutex, so a call in progress
 * finishes with the pieces it started with. Because a logger is also a writer, a finished line can
 * be handed to further loggers, which log it again by its level.
 */
#include "toolbox/VXTLogger.h"

#include "platform/core/SharedInstance.h"
#include "toolbox/VXTArrayCompositeLogWriter.h"
#include "toolbox/VXTFileHandleLogWriter.h"
#include "toolbox/VXTLogBasicFormatter.h"
#include "toolbox/VXTLogLevelFilter.h"
#include "toolbox/VXTLogMaximumLevelFilter.h"
#include "toolbox/VXTLogMininumLevelFilter.h"
#include "toolbox/VXTLogNoFilter.h"
#include "toolbox/VXTLogStandardFormatter.h"

namespace {

constexpr mode_t kLogFileMode = 0644;

// A local static is built on the first call, and safely so when several threads arrive together;
// it does not depend on the order in which other globals are initialised.
platform::SharedInstance<VXTLogger>& sharedLoggerSlot() {
  static platform::SharedInstance<VXTLogger> slot;
  return slot;
}

// If the standard formatter can't be made, create() gives null and setFormatter, called by the
// constructor, puts a basic formatter in its place.
std::shared_ptr<VXTLogger> standardLoggerWithWriter(std::shared_ptr<VXTLogWriter> writer) {
  return VXTLogger::loggerWithWriter(std::move(writer), VXTLogStandardFormatter::create(),
                                     std::make_shared<VXTLogLevelFilter>());
}

// Swaps in the new piece under the lock; the old one is released after the lock is dropped,
// and lives on while a log call on another thread still uses it.
template <class Piece>
void replacePiece(std::mutex& mutex, std::shared_ptr<Piece>& slot, std::shared_ptr<Piece> piece) {
  std::unique_lock lock(mutex);
  slot.swap(piece);
  lock.unlock();
}

}  // namespace

std::shared_ptr<VXTLogger> VXTLogger::sharedLogger() {
  return sharedLoggerSlot().get(&VXTLogger::standardLogger);
}

void VXTLogger::setSharedLogger(std::shared_ptr<VXTLogger> logger) {
  sharedLoggerSlot().set(std::move(logger));
}

std::shared_ptr<VXTLogger> VXTLogger::standardLogger() {
  return standardLoggerWithWriter(VXTFileHandleLogWriter::standardOutputWriter());
}

std::shared_ptr<VXTLogger> VXTLogger::standardLoggerWithStderr() {
  return standardLoggerWithWriter(VXTFileHandleLogWriter::standardErrorWriter());
}

// The outer logger adds date, process and level and applies the level filter; the inner ones use
// the basic formatter so that this prefix is not added again. An error line (3) is refused by the
// stdout logger, whose maximum is 2, and accepted by the stderr logger, whose minimum is 3. Debug
// lines are already stopped by the outer filter.
std::shared_ptr<VXTLogger> VXTLogger::standardLoggerWithStdoutAndStderr() {
  const auto basicFormatter = std::make_shared<VXTLogBasicFormatter>();
  const auto toStdout =
      loggerWithWriter(VXTFileHandleLogWriter::standardOutputWriter(), basicFormatter,
                       VXTLogMaximumLevelFilter::create(kVXTLoggerLevelInfo));
  const auto toStderr =
      loggerWithWriter(VXTFileHandleLogWriter::standardErrorWriter(), basicFormatter,
                       VXTLogMininumLevelFilter::create(kVXTLoggerLevelError));
  const auto composite = std::make_shared<VXTArrayCompositeLogWriter>(
      std::vector<std::shared_ptr<VXTLogWriter>>{toStdout, toStderr});
  return standardLoggerWithWriter(
      loggerWithWriter(composite, basicFormatter, std::make_shared<VXTLogNoFilter>()));
}

std::shared_ptr<VXTLogger> VXTLogger::standardLoggerWithPath(
    const std::optional<std::string>& path) {
  auto writer = VXTFileHandleLogWriter::fileHandleForLoggingAtPath(path, kLogFileMode);
  // Without this test setWriter would replace the null writer, and a log meant for a file would go
  // to standard output.
  if (!writer) return nullptr;
  return standardLoggerWithWriter(std::move(writer));
}

std::shared_ptr<VXTLogger> VXTLogger::loggerWithWriter(std::shared_ptr<VXTLogWriter> writer,
                                                       std::shared_ptr<VXTLogFormatter> formatter,
                                                       std::shared_ptr<VXTLogFilter> filter) {
  return std::make_shared<VXTLogger>(std::move(writer), std::move(formatter), std::move(filter));
}

std::shared_ptr<VXTLogger> VXTLogger::logger() {
  return std::make_shared<VXTLogger>();
}

VXTLogger::VXTLogger(std::shared_ptr<VXTLogWriter> writer,
                     std::shared_ptr<VXTLogFormatter> formatter,
                     std::shared_ptr<VXTLogFilter> filter) {
  // Going through the setters gives null arguments their defaults, so logInternalFunc can use the
  // pieces without null checks.
  setWriter(std::move(writer));
  setFormatter(std::move(formatter));
  setFilter(std::move(filter));
}

VXTLogger::VXTLogger() : VXTLogger(nullptr, nullptr, nullptr) {}

// Answers a shared reference copied under the lock, so the writer stays alive for the caller even
// if it is replaced right afterwards.
std::shared_ptr<VXTLogWriter> VXTLogger::writer() const {
  std::lock_guard lock(mutex_);
  return writer_;
}

std::shared_ptr<VXTLogFormatter> VXTLogger::formatter() const {
  std::lock_guard lock(mutex_);
  return formatter_;
}

std::shared_ptr<VXTLogFilter> VXTLogger::filter() const {
  std::lock_guard lock(mutex_);
  return filter_;
}

void VXTLogger::setWriter(std::shared_ptr<VXTLogWriter> writer) {
  if (!writer) writer = VXTFileHandleLogWriter::standardOutputWriter();
  replacePiece(mutex_, writer_, std::move(writer));
}

void VXTLogger::setFormatter(std::shared_ptr<VXTLogFormatter> formatter) {
  if (!formatter) formatter = std::make_shared<VXTLogBasicFormatter>();
  replacePiece(mutex_, formatter_, std::move(formatter));
}

void VXTLogger::setFilter(std::shared_ptr<VXTLogFilter> filter) {
  if (!filter) filter = std::make_shared<VXTLogNoFilter>();
  replacePiece(mutex_, filter_, std::move(filter));
}

void VXTLogger::logInternalFunc(const char* func, std::optional<std::string_view> format,
                                std::optional<VXTLogArguments> args, VXTLoggerLevel level) {
  try {
    std::unique_lock lock(mutex_);
    const auto writer = writer_;
    const auto formatter = formatter_;
    const auto filter = filter_;
    // The mutex is not recursive: a formatter, filter or writer that calls back into this logger
    // would deadlock if it were still held. It also keeps slow output from blocking the setters.
    lock.unlock();

    // Building a std::string from a null pointer is undefined, so a missing name is passed on as
    // an empty optional.
    const std::optional<std::string> name = func ? std::optional<std::string>(func) : std::nullopt;
    const auto line = formatter->stringForFunc(name, format, args, level);
    // The filter sees the formatted line, so even a refused message costs its formatting. A
    // formatter that answers no line ends the call here.
    if (line && filter->filterAllowsMessage(*line, level)) writer->logMessage(*line, level);
  } catch (...) {
    // Logging never fails towards its caller; the message is lost.
  }
}

// The text goes in as an argument and not as the format, so a percent sign in a finished line, as
// in "50% done", is not read as a conversion.
void VXTLogger::logMessage(const std::string& message, VXTLoggerLevel level) {
  switch (level) {
    case kVXTLoggerLevelDebug:
      logDebug("%@", message);
      break;
    case kVXTLoggerLevelInfo:
      logInfo("%@", message);
      break;
    case kVXTLoggerLevelError:
      logError("%@", message);
      break;
    case kVXTLoggerLevelAssert:
      logAssert("%@", message);
      break;
    default:
      break;
  }
}
