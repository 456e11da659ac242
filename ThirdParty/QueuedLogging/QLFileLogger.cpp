/*
 * Appends log messages to a current file and replaces it once it is too large or too old. The file
 * is chosen lazily: the first message asks for the handle, which asks for the file info, which
 * continues the newest file or has the manager create one. Rolling closes and archives that file
 * and clears both, so the next message starts the chain again. File state belongs to the logger's
 * queue, and outside calls reach it by way of the logging queue. A timer tied to the file's
 * creation date handles age, and a check after each write handles size.
 */
#include "ThirdParty/QueuedLogging/QLFileLogger.h"

#include "ThirdParty/QueuedLogging/QLLog.h"
#include "ThirdParty/QueuedLogging/QLLogFileFormatterDefault.h"
#include "ThirdParty/QueuedLogging/QLLogFileInfo.h"
#include "ThirdParty/QueuedLogging/QLLogFileManagerDefault.h"
#include "ThirdParty/QueuedLogging/QLLogMessage.h"
#include "internal/QLLogFileMode.h"
#include "platform/core/AppendOnlyFile.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"

namespace {

constexpr const char* kNotOnLoggerQueue = "Must be called on the logger's queue";

}  // namespace

std::shared_ptr<QLFileLogger> QLFileLogger::create(std::shared_ptr<QLLogFileManager> manager) {
  if (!manager) manager = QLLogFileManagerDefault::create();
  return std::make_shared<QLFileLogger>(PassKey(), std::move(manager));
}

QLFileLogger::QLFileLogger(PassKey, std::shared_ptr<QLLogFileManager> manager)
    : QLAbstractLogger("queued.logging.fileLogger", std::make_shared<QLLogFileFormatterDefault>()),
      logFileManager_(std::move(manager)) {}

// The file is synchronized but not archived, so a later logger can pick it up again through
// currentLogFileInfo().
QLFileLogger::~QLFileLogger() {
  cancelRollingTimer();
  if (currentLogFileHandle_) currentLogFileHandle_->synchronize();
}

void QLFileLogger::onLoggerQueue(std::function<void(QLFileLogger&)> work) {
  if (isOnLoggerQueue()) return work(*this);
  auto self = std::static_pointer_cast<QLFileLogger>(shared_from_this());
  // Takes two hops: the block waits its turn on the logging queue, then holds that queue until the
  // work is finished on the logger's own. The captured pointer keeps the logger alive meanwhile.
  QLLog::loggingQueue()->async([self = std::move(self), work = std::move(work)] {
    self->loggerQueue()->sync([&] { work(*self); });
  });
}

template <class T>
T QLFileLogger::readOnLoggingQueue(const std::atomic<T>& value) {
  // The logging queue may be waiting for this queue in onLoggerQueue(), so from here the value is
  // loaded directly. It is atomic because it is written on one queue and read on another.
  if (isOnLoggerQueue()) return value.load();
  T result{};
  QLLog::loggingQueue()->sync([&] { result = value.load(); });
  return result;
}

uint64_t QLFileLogger::maximumFileSize() {
  return readOnLoggingQueue(maximumFileSize_);
}

void QLFileLogger::setMaximumFileSize(uint64_t maximumFileSize) {
  onLoggerQueue([maximumFileSize](QLFileLogger& self) {
    self.maximumFileSize_ = maximumFileSize;
    // The open file may already exceed a lowered limit, so it is checked now and not at the next
    // message.
    self.maybeRollLogFileDueToSize();
  });
}

double QLFileLogger::rollingFrequency() {
  return readOnLoggingQueue(rollingFrequency_);
}

void QLFileLogger::setRollingFrequency(double rollingFrequency) {
  onLoggerQueue([rollingFrequency](QLFileLogger& self) {
    self.rollingFrequency_ = rollingFrequency;
    self.maybeRollLogFileDueToAge();
  });
}

void QLFileLogger::rollLogFile() {
  auto self = std::static_pointer_cast<QLFileLogger>(shared_from_this());
  // Unlike the setters, this is queued even when called on the logger's queue, so the roll has not
  // happened yet when the call returns.
  QLLog::loggingQueue()->async(
      [self = std::move(self)] { self->loggerQueue()->sync([&] { self->rollLogFileNow(); }); });
}

void QLFileLogger::rollLogFileNow() {
  PLATFORM_ASSERT(isOnLoggerQueue(), kNotOnLoggerQueue);
  cancelRollingTimer();
  if (currentLogFileHandle_) {
    // The file is synchronized and closed before it is marked archived and the manager hears of
    // it, so no handle of this logger is open on it by then.
    currentLogFileHandle_->synchronize();
    currentLogFileHandle_.reset();
  }
  if (!currentLogFileInfo_) return;
  currentLogFileInfo_->setIsArchived(true);
  logFileManager_->didRollAndArchiveLogFile(currentLogFileInfo_->filePath());
  // Cleared last, since the lines above still need its path.
  currentLogFileInfo_.reset();
}

std::shared_ptr<QLLogFileInfo> QLFileLogger::currentLogFileInfo() {
  PLATFORM_ASSERT(isOnLoggerQueue(), kNotOnLoggerQueue);
  if (currentLogFileInfo_) return currentLogFileInfo_;
  const auto sorted = logFileManager_->sortedLogFileInfos();
  // The first entry is taken as the newest. An unarchived one within both limits is continued, so
  // a restart does not begin a new file; one past either limit is archived and a new file takes
  // its place.
  if (!sorted.empty() && !sorted.front()->isArchived()) {
    const auto& newest = sorted.front();
    if (newest->fileSize() >= maximumFileSize_ || newest->age() >= rollingFrequency_) {
      newest->setIsArchived(true);
      logFileManager_->didArchiveLogFile(newest->filePath());
    } else {
      currentLogFileInfo_ = newest;
    }
  }
  if (!currentLogFileInfo_) {
    // A file made here is dated on the shared clock, like every other time of the logger.
    if (const auto path = logFileManager_->createNewLogFile())
      currentLogFileInfo_ =
          std::make_shared<QLLogFileInfo>(*path, platform::Clock::shared()->now());
  }
  // Null when no file could be created; nothing is remembered of the failure, so the next call
  // tries again.
  return currentLogFileInfo_;
}

platform::AppendOnlyFile* QLFileLogger::currentLogFileHandle() {
  PLATFORM_ASSERT(isOnLoggerQueue(), kNotOnLoggerQueue);
  if (currentLogFileHandle_) return currentLogFileHandle_.get();
  const auto info = currentLogFileInfo();
  if (!info) return nullptr;
  currentLogFileHandle_ = platform::AppendOnlyFile::open(info->filePath(), kQLLogFileMode);
  // The age timer starts with the opened file, as rolling cancelled the previous one.
  if (currentLogFileHandle_) scheduleTimerToRollLogFileDueToAge();
  return currentLogFileHandle_.get();
}

void QLFileLogger::logMessage(const std::shared_ptr<const QLLogMessage>& message) {
  const auto formatter = currentFormatter();
  const auto text = formatter ? formatter->formatLogMessage(*message) : message->logMsg();
  if (!text) return;
  auto* handle = currentLogFileHandle();
  // Without a file the message is dropped, and the next one tries to open a file again.
  if (!handle) return;
  handle->write(text->ends_with('\n') ? *text : *text + "\n");
  // Checked after the write, so messages are not split and a file can end above the limit: at a
  // limit of 1000, 20 bytes added at offset 990 leave 1010, and then the file rolls.
  maybeRollLogFileDueToSize();
}

void QLFileLogger::scheduleTimerToRollLogFileDueToAge() {
  cancelRollingTimer();
  if (!currentLogFileInfo_) return;
  // The date is that of the file, not of its opening: created at 1000 with a frequency of 600, it
  // is due at 1600, and at 1200 the timer is set for 400. Without a date the full period starts
  // now.
  const double due =
      currentLogFileInfo_->creationDate().value_or(platform::Clock::shared()->now()) +
      rollingFrequency_;
  rollingTimer_ = platform::DispatchSource::createTimer(loggerQueue());
  // A weak reference, because the logger owns the timer and a strong one would keep both alive.
  rollingTimer_->setEventHandler([weak = weak_from_this()](size_t) {
    if (const auto self = std::static_pointer_cast<QLFileLogger>(weak.lock()))
      self->maybeRollLogFileDueToAge();
  });
  rollingTimer_->setTimer(due - platform::Clock::shared()->now(), 0, 0);
  rollingTimer_->resume();
}

void QLFileLogger::maybeRollLogFileDueToAge() {
  if (!currentLogFileInfo_) return;
  // The age is measured again here, so a timer that fires early or a longer frequency set
  // meanwhile leads to a new timer and not to a roll.
  if (currentLogFileInfo_->age() >= rollingFrequency_)
    rollLogFileNow();
  else
    scheduleTimerToRollLogFileDueToAge();
}

void QLFileLogger::maybeRollLogFileDueToSize() {
  // Without an open handle there is no offset to compare, so a size change made before the first
  // message waits for currentLogFileInfo() to apply it.
  if (currentLogFileHandle_ && currentLogFileHandle_->offset() >= maximumFileSize_)
    rollLogFileNow();
}

void QLFileLogger::cancelRollingTimer() {
  if (rollingTimer_) rollingTimer_->cancel();
  rollingTimer_.reset();
}
