/*
 * Keeps the latest log lines in numbered pasteboards and records the ring's start and count in a
 * description pasteboard, from which a reader or a later writer picks up. Slots fill from 0
 * upwards; once the ring is full, each new line replaces the one at the start index, which then
 * moves on by one. When made active, the writer sits in front of the shared logger's former writer
 * and hands lines on to it before storing them. One mutex guards the ring during logging and the
 * link to that former writer.
 */
#include "toolbox/CALLogWriter.h"

#include "platform/core/Format.h"
#include "toolbox/CALDefaultPasteboardFactory.h"
#include "toolbox/CALLogDescription.h"
#include "toolbox/VXTLogger.h"

std::shared_ptr<CALLogWriter> CALLogWriter::activatedLoggerForDebuggingWithLogIdentifier(
    const std::string&, std::uint32_t) {
  return nullptr;
}

CALLogWriter::CALLogWriter(std::string logIdentifier, std::uint32_t maxNumberOfLines)
    : CALLogWriter(std::move(logIdentifier), maxNumberOfLines,
                   CALDefaultPasteboardFactory::factory()) {}

CALLogWriter::CALLogWriter(std::string logIdentifier, std::uint32_t maxNumberOfLines,
                           std::shared_ptr<CALPasteboardFactory> pasteboardFactory)
    : logIdentifier_(std::move(logIdentifier)),
      maxNumberOfLines_(maxNumberOfLines),
      pasteboardFactory_(std::move(pasteboardFactory)) {
  // Every slot of the store is persistent, so nothing more is needed to keep the ring.
  descriptionPasteboard_ = pasteboardFactory_->pasteboardWithName(
      platform::format("%@.description", logIdentifier_), true);
  const auto existing = CALLogDescription::logDescriptionFromJSONString(
      descriptionPasteboard_ ? descriptionPasteboard_->string() : std::nullopt);
  if (existing && existing->logCount() <= maxNumberOfLines_) {
    logIndex_ = existing->logIndex();
    logCount_ = existing->logCount();
    // Opening the existing slots makes the item list as long as the count, which logMessage relies
    // on when it appends the next slot.
    for (std::uint32_t i = 0; i < logCount_; ++i) createLogItemPasteboardWithIndex(i);
  } else {
    // Written at once, so the new ring reads as empty and lines left from an unusable one are no
    // longer counted.
    updateLogDescription();
  }
}

std::uint32_t CALLogWriter::logIndex() const {
  const std::lock_guard lock(mutex_);
  return logIndex_;
}

std::uint32_t CALLogWriter::logCount() const {
  const std::lock_guard lock(mutex_);
  return logCount_;
}

void CALLogWriter::logMessage(const std::string& message, VXTLoggerLevel level) {
  // The former writer is fetched under the lock but called after its release, so a slow writer
  // does not hold up other threads storing lines.
  if (const auto original = originalWriter()) original->logMessage(message, level);
  logMessage(message);
}

void CALLogWriter::makeActive() {
  const auto logger = VXTLogger::sharedLogger();
  {
    const std::lock_guard lock(mutex_);
    // The current writer must be taken before setWriter replaces it; afterwards this object would
    // find itself and pass lines to itself without end.
    originalWriter_ = logger->writer();
  }
  // Needs an object already owned by a shared_ptr, otherwise shared_from_this throws.
  logger->setWriter(shared_from_this());
}

std::shared_ptr<VXTLogWriter> CALLogWriter::originalWriter() const {
  const std::lock_guard lock(mutex_);
  return originalWriter_;
}

void CALLogWriter::logMessage(const std::string& message) {
  const std::lock_guard lock(mutex_);
  // A ring of no lines keeps nothing.
  if (maxNumberOfLines_ == 0) return;
  if (logCount_ == maxNumberOfLines_) {
    // A continued ring may say its oldest line is past its end; start over at 0 then.
    if (logIndex_ >= logItems_.size()) logIndex_ = 0;
    if (const auto& item = logItems_[logIndex_]) item->setString(message);
    // In a full ring of 3 starting at 0, the new line goes into slot 0 and the start becomes 1, so
    // the reading order is 1, 2, 0.
    logIndex_ = (logIndex_ + 1) % maxNumberOfLines_;
  } else {
    createLogItemPasteboardWithIndex(logCount_);
    if (const auto& item = logItems_.back()) item->setString(message);
    // Counts the slot even when its pasteboard is null; the reader skips such a line.
    ++logCount_;
  }
  // Comes last, so a new slot is announced only after its text has been set.
  updateLogDescription();
}

// Takes no lock itself: logMessage calls it while holding the mutex, which one thread cannot lock
// twice.
void CALLogWriter::updateLogDescription() {
  if (descriptionPasteboard_)
    descriptionPasteboard_->setString(CALLogDescription(logIndex_, logCount_).JSONString());
}

// Appends whatever the index, so calls must come in rising order from 0 for positions to match
// slot numbers.
void CALLogWriter::createLogItemPasteboardWithIndex(std::uint32_t index) {
  logItems_.push_back(pasteboardFactory_->pasteboardWithName(
      platform::format("%@.%lu", logIdentifier_, index), true));
}
