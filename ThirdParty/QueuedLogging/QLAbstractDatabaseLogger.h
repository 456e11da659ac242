#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ThirdParty/QueuedLogging/QLAbstractLogger.h"

namespace platform {
class DispatchSource;
}

// The base of loggers that keep records in a database. A subclass stores each record in
// db_log() and writes what it stored in db_save(); the base counts unsaved records and saves
// when saveThreshold() of them wait (0: never by count) or saveInterval() seconds after the
// first of them (0 or less: never by time), and on flush. Every deleteInterval() seconds it
// asks db_delete() to drop records older than maxAge() (0 or less: never). Timers run on the
// logger's queue while the logger is registered.
//
// The properties may be used from anywhere: off the logger's queue, getters wait for the
// logger's queue and setters are queued on it.
class QLAbstractDatabaseLogger : public QLAbstractLogger {
 public:
  ~QLAbstractDatabaseLogger() override;

  uint32_t saveThreshold();
  void setSaveThreshold(uint32_t threshold);
  double saveInterval();
  void setSaveInterval(double interval);
  double maxAge();
  void setMaxAge(double maxAge);
  double deleteInterval();
  void setDeleteInterval(double interval);
  bool deleteOnEverySave();
  void setDeleteOnEverySave(bool deleteOnEverySave);

  // Saves now / deletes old records now (on the logger's queue).
  void savePendingLogEntries();
  void deleteOldLogEntries();

  void didAddLogger() override;
  void willRemoveLogger() override;
  void logMessage(const std::shared_ptr<const QLLogMessage>& message) override;
  void flush() override;

 protected:
  explicit QLAbstractDatabaseLogger(std::string loggerName = "QLAbstractDatabaseLogger");

  // Hooks for the storage: whether the record was stored; save what was stored; delete
  // records older than maxAge(); both at once. The base stores and does nothing.
  virtual bool db_log(const QLLogMessage& message);
  virtual void db_save() {}
  virtual void db_delete() {}
  virtual void db_saveAndDelete() {}

 private:
  template <class T>
  T readOnLoggerQueue(const T& field);
  void onLoggerQueue(std::function<void(QLAbstractDatabaseLogger&)> work);

  void performSaveAndSuspendSaveTimer();
  void performDelete();
  void destroySaveTimer();
  void updateAndResumeSaveTimer();
  void createSuspendedSaveTimer();
  void destroyDeleteTimer();
  void updateDeleteTimer();
  void createAndStartDeleteTimer();
  std::shared_ptr<platform::DispatchSource> makeTimer(void (QLAbstractDatabaseLogger::*handler)());

  uint32_t saveThreshold_ = 500;
  double saveInterval_ = 60;
  double maxAge_ = 60 * 60 * 24 * 7;
  double deleteInterval_ = 5 * 60;
  bool deleteOnEverySave_ = false;

  bool saveTimerSuspended_ = false;
  uint32_t unsavedCount_ = 0;
  std::optional<double> unsavedTime_;  // uptime of the first unsaved record
  std::shared_ptr<platform::DispatchSource> saveTimer_;
  std::optional<double> lastDeleteTime_;  // uptime of the last deletion
  std::shared_ptr<platform::DispatchSource> deleteTimer_;
};
