/*
 * Holds one crash report's facts, renders them as text and passes its status on to a single
 * watcher. The constructor used decides whether the report describes a signal or an exception, and
 * stringValue prints the one that applies. Setting a status also ends the watch, so an observer
 * hears of one change at most. The mutex covers the status and the observer; the other fields are
 * read without it.
 */
#include "Shared/Feedback/Classes/VSHCrashReportData.h"

#include <utility>

#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/system/CrashCapture.h"
#include "platform/system/DeviceFacts.h"

VSHCrashReportData::VSHCrashReportData(std::int32_t signal, std::vector<std::string> callStack)
    : signal_(signal), callStack_(std::move(callStack)) {}

VSHCrashReportData::VSHCrashReportData(Exception exception, std::vector<std::string> callStack)
    : exception_(std::move(exception)), callStack_(std::move(callStack)) {}

std::int32_t VSHCrashReportData::reportStatus() const {
  const std::lock_guard lock(statusMutex_);
  return reportStatus_;
}

void VSHCrashReportData::setReportStatus(std::int32_t status) {
  StatusObserver observer;
  {
    const std::lock_guard lock(statusMutex_);
    reportStatus_ = status;
    // Taking the observer out under the lock makes it fire once, even when two threads set a
    // status together. It is called after the lock is released because it may call back into this
    // report, and the mutex is not recursive.
    observer = std::exchange(observer_, nullptr);
  }
  if (observer) observer(*this);
}

void VSHCrashReportData::observeStatus(StatusObserver observer) {
  const std::lock_guard lock(statusMutex_);
  observer_ = std::move(observer);
}

void VSHCrashReportData::stopObservingStatus() {
  const std::lock_guard lock(statusMutex_);
  observer_ = nullptr;
}

bool VSHCrashReportData::isStatusObserved() const {
  const std::lock_guard lock(statusMutex_);
  return static_cast<bool>(observer_);
}

std::string VSHCrashReportData::stringValue() const {
  // The leading "::" is needed because inside this class the name platform means the static
  // method, which hides the namespace.
  std::string text = ::platform::format("%@ (v%@)\n\n", appName_, appVersion_);
  if (crashDate_) {
    const auto formatter = ::platform::DateFormatter::withPattern("dd/MM/yyyy HH:mm:ss Z");
    text +=
        ::platform::format("Date: %@\n", formatter ? formatter->stringFromDate(*crashDate_) : "");
  }
  const auto device = ::platform::DeviceFacts::shared();
  text += ::platform::format("Model: %@\n", device->model());
  text += ::platform::format("System Name: %@\n", device->systemName());
  text += ::platform::format("iOS Version: %@\n", device->systemVersion());
  text += ::platform::format("Platform: %@\n", platform());
  text += "\n";
  // An exception takes precedence, since signal_ stays 0 for such a report.
  if (exception_)
    text += ::platform::format("*** %@\n%@", exception_->name, exception_->reason);
  else
    text += ::platform::format("*** Signal: %d (%@)", signal_, signalName(signal_));
  text += "\n*** Call stack:\n";
  for (const auto& line : callStack_) text += ::platform::format("\t%@\n", line);
  // Missing logs leave the section out, while an empty list still prints its heading.
  if (logs_) {
    text += "\n*** Logs:\n";
    for (const auto& line : *logs_) text += ::platform::format("\t%@\n", line);
  }
  return text;
}

std::string VSHCrashReportData::platform() {
  const std::string machine = ::platform::DeviceFacts::shared()->machine();
  // "unk" stands for an unknown machine, so the text shows an empty platform instead.
  return machine == "unk" ? std::string() : machine;
}

std::string VSHCrashReportData::signalName(std::int32_t signal) {
  return ::platform::CrashCapture::signalDescription(signal);
}
