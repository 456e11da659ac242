/*
 * Batches records for a database: logMessage() stores each one through db_log() and counts it, and
 * a save follows by count, by timer or on request. The counters, settings and timers are shared
 * state without locks, kept consistent by being used on the logger's serial queue; setters and
 * getters called from elsewhere go there first. Two timers run on that queue, one for saving,
 * which sleeps while nothing is unsaved, and one for deleting old records. didAddLogger() creates
 * them and willRemoveLogger() saves what is left before it cancels them.
 */
#include "ThirdParty/QueuedLogging/QLAbstractDatabaseLogger.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/DispatchSource.h"
#include "platform/core/RunLoop.h"

namespace {

constexpr double kTimerLeeway = 1e-9;

}  // namespace

QLAbstractDatabaseLogger::QLAbstractDatabaseLogger(std::string loggerName)
    : QLAbstractLogger(std::move(loggerName)) {}

// Records still waiting are not saved here: the subclass part is already destroyed, so a call to
// db_save() would reach the base version.
QLAbstractDatabaseLogger::~QLAbstractDatabaseLogger() {
  destroySaveTimer();
  destroyDeleteTimer();
}

bool QLAbstractDatabaseLogger::db_log(const QLLogMessage&) {
  return false;
}

template <class T>
T QLAbstractDatabaseLogger::readOnLoggerQueue(const T& field) {
  // Waiting for the serial queue from a block that runs on it would wait for itself, so the field
  // is read directly there.
  if (isOnLoggerQueue()) return field;
  T result{};
  loggerQueue()->sync([&] { result = field; });
  return result;
}

void QLAbstractDatabaseLogger::onLoggerQueue(std::function<void(QLAbstractDatabaseLogger&)> work) {
  if (isOnLoggerQueue()) return work(*this);
  // The block holds a shared pointer, which keeps the logger alive until the work has run.
  // shared_from_this() needs a logger already owned by a shared_ptr, so setters cannot be called
  // from a constructor.
  loggerQueue()->async(
      [self = std::static_pointer_cast<QLAbstractDatabaseLogger>(shared_from_this()),
       work = std::move(work)] { work(*self); });
}

uint32_t QLAbstractDatabaseLogger::saveThreshold() {
  return readOnLoggerQueue(saveThreshold_);
}

void QLAbstractDatabaseLogger::setSaveThreshold(uint32_t threshold) {
  onLoggerQueue([threshold](QLAbstractDatabaseLogger& self) {
    if (self.saveThreshold_ == threshold) return;
    self.saveThreshold_ = threshold;
    // A lowered threshold can already be met: with 250 records waiting and a new threshold of 100,
    // the save happens now instead of at the next record.
    if (threshold != 0 && self.unsavedCount_ >= threshold) self.performSaveAndSuspendSaveTimer();
  });
}

double QLAbstractDatabaseLogger::saveInterval() {
  return readOnLoggerQueue(saveInterval_);
}

void QLAbstractDatabaseLogger::setSaveInterval(double interval) {
  onLoggerQueue([interval](QLAbstractDatabaseLogger& self) {
    if (self.saveInterval_ == interval) return;
    self.saveInterval_ = interval;
    if (interval > 0) {
      if (!self.saveTimer_) self.createSuspendedSaveTimer();
      // With records waiting, the new interval counts from the first of them, not from this call.
      self.updateAndResumeSaveTimer();
    } else {
      self.destroySaveTimer();
    }
  });
}

double QLAbstractDatabaseLogger::maxAge() {
  return readOnLoggerQueue(maxAge_);
}

void QLAbstractDatabaseLogger::setMaxAge(double maxAge) {
  onLoggerQueue([maxAge](QLAbstractDatabaseLogger& self) {
    const double old = self.maxAge_;
    if (old == maxAge) return;
    self.maxAge_ = maxAge;
    if (old > 0 && maxAge <= 0) {
      // A shorter or newly set age makes more records too old at once, so they are deleted now.
      // Going from 7 days to 1 affects those between the two ages. A longer age needs no action,
      // and the timer keeps its schedule.
      self.destroyDeleteTimer();
    } else if ((old > 0 && maxAge < old) || (old <= 0 && maxAge > 0)) {
      self.performDelete();
      if (self.deleteTimer_)
        self.updateDeleteTimer();
      else
        self.createAndStartDeleteTimer();
    }
  });
}

double QLAbstractDatabaseLogger::deleteInterval() {
  return readOnLoggerQueue(deleteInterval_);
}

void QLAbstractDatabaseLogger::setDeleteInterval(double interval) {
  onLoggerQueue([interval](QLAbstractDatabaseLogger& self) {
    if (self.deleteInterval_ == interval) return;
    self.deleteInterval_ = interval;
    if (interval <= 0)
      self.destroyDeleteTimer();
    else if (self.deleteTimer_)
      self.updateDeleteTimer();
    else
      self.createAndStartDeleteTimer();
  });
}

bool QLAbstractDatabaseLogger::deleteOnEverySave() {
  return readOnLoggerQueue(deleteOnEverySave_);
}

void QLAbstractDatabaseLogger::setDeleteOnEverySave(bool deleteOnEverySave) {
  onLoggerQueue([deleteOnEverySave](QLAbstractDatabaseLogger& self) {
    self.deleteOnEverySave_ = deleteOnEverySave;
  });
}

void QLAbstractDatabaseLogger::savePendingLogEntries() {
  onLoggerQueue([](QLAbstractDatabaseLogger& self) { self.performSaveAndSuspendSaveTimer(); });
}

void QLAbstractDatabaseLogger::deleteOldLogEntries() {
  onLoggerQueue([](QLAbstractDatabaseLogger& self) { self.performDelete(); });
}

void QLAbstractDatabaseLogger::didAddLogger() {
  // Runs on the logging queue; the timers belong to the logger's queue.
  loggerQueue()->sync([this] {
    createSuspendedSaveTimer();
    createAndStartDeleteTimer();
  });
}

void QLAbstractDatabaseLogger::willRemoveLogger() {
  loggerQueue()->sync([this] {
    // The save comes first because no timer will be left to do it; sync makes the caller wait
    // until it is done.
    performSaveAndSuspendSaveTimer();
    destroySaveTimer();
    destroyDeleteTimer();
  });
}

void QLAbstractDatabaseLogger::logMessage(const std::shared_ptr<const QLLogMessage>& message) {
  // A record that db_log() did not store changes neither the count nor the timer.
  if (!db_log(*message)) return;
  ++unsavedCount_;
  if (saveThreshold_ != 0 && unsavedCount_ >= saveThreshold_) {
    // The first record of a batch starts the clock and later ones do not move it, so a steady
    // stream of records cannot keep putting off the save.
    performSaveAndSuspendSaveTimer();
  } else if (unsavedCount_ == 1) {
    unsavedTime_ = platform::RunLoop::now();
    updateAndResumeSaveTimer();
  }
}

void QLAbstractDatabaseLogger::flush() {
  performSaveAndSuspendSaveTimer();
}

// Ends the current batch. With nothing unsaved no hook is called, but the timer is still put to
// sleep.
void QLAbstractDatabaseLogger::performSaveAndSuspendSaveTimer() {
  if (unsavedCount_ > 0) {
    if (deleteOnEverySave_)
      db_saveAndDelete();
    else
      db_save();
  }
  // Back to zero, so the next stored record counts as the first of a new batch and wakes the
  // timer.
  unsavedCount_ = 0;
  unsavedTime_.reset();
  // The flag keeps suspend and resume in pairs; updateAndResumeSaveTimer() relies on it to resume
  // once.
  if (saveTimer_ && !saveTimerSuspended_) {
    saveTimer_->suspend();
    saveTimerSuspended_ = true;
  }
}

void QLAbstractDatabaseLogger::performDelete() {
  if (maxAge_ <= 0) return;
  db_delete();
  lastDeleteTime_ = platform::RunLoop::now();
}

std::shared_ptr<platform::DispatchSource> QLAbstractDatabaseLogger::makeTimer(
    void (QLAbstractDatabaseLogger::*handler)()) {
  auto timer = platform::DispatchSource::createTimer(loggerQueue());
  // The logger owns the timer, so a strong reference in the handler would form a cycle and neither
  // would be freed. If the logger is gone, the handler does nothing.
  timer->setEventHandler([weak = weak_from_this(), handler](size_t) {
    if (const auto self = std::static_pointer_cast<QLAbstractDatabaseLogger>(weak.lock()))
      ((*self).*handler)();
  });
  return timer;
}

void QLAbstractDatabaseLogger::createSuspendedSaveTimer() {
  if (saveTimer_ || saveInterval_ <= 0) return;
  saveTimer_ = makeTimer(&QLAbstractDatabaseLogger::performSaveAndSuspendSaveTimer);
  saveTimerSuspended_ = true;  // sources start suspended
}

void QLAbstractDatabaseLogger::updateAndResumeSaveTimer() {
  if (!saveTimer_ || saveInterval_ <= 0 || !unsavedTime_) return;
  // With the first unsaved record at 100, an interval of 60 and the time now 110, the delay is 50.
  const double delay = *unsavedTime_ + saveInterval_ - platform::RunLoop::now();
  saveTimer_->setTimer(delay, saveInterval_, kTimerLeeway);
  if (saveTimerSuspended_) {
    saveTimer_->resume();
    saveTimerSuspended_ = false;
  }
}

void QLAbstractDatabaseLogger::destroySaveTimer() {
  if (!saveTimer_) return;
  saveTimer_->cancel();
  saveTimer_.reset();
  saveTimerSuspended_ = false;
}

void QLAbstractDatabaseLogger::createAndStartDeleteTimer() {
  // Does nothing if a timer exists or either setting turns deletion off, so callers need not check
  // first.
  if (deleteTimer_ || deleteInterval_ <= 0 || maxAge_ <= 0) return;
  deleteTimer_ = makeTimer(&QLAbstractDatabaseLogger::performDelete);
  updateDeleteTimer();
  deleteTimer_->resume();
}

void QLAbstractDatabaseLogger::updateDeleteTimer() {
  if (!deleteTimer_ || deleteInterval_ <= 0 || maxAge_ <= 0) return;
  const double now = platform::RunLoop::now();
  // Counts from the last deletion, so changing the interval does not restart the wait: last at
  // 100, interval 300, now 150 gives 250. Before any deletion the full interval applies.
  const double due = lastDeleteTime_.value_or(now) + deleteInterval_;
  deleteTimer_->setTimer(due - now, deleteInterval_, kTimerLeeway);
}

void QLAbstractDatabaseLogger::destroyDeleteTimer() {
  if (!deleteTimer_) return;
  deleteTimer_->cancel();
  deleteTimer_.reset();
}
