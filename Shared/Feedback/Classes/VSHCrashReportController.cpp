/*
 * Turns raw crash records into report files, loads those files back as report objects and passes
 * them to the registered handler. start() collects the finished records, then starts the capture,
 * and only then sends. A crash becomes up to three files that share a name holding time, version
 * and kind, so reportFileName() and loadReport() must change together. storedReports_ caches the
 * loaded list and observedReports_ holds the reports being watched; a handled status takes a
 * report out of both and deletes its files.
 */
#include "Shared/Feedback/Classes/VSHCrashReportController.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "platform/core/Bundle.h"
#include "platform/core/Clock.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/ProcessInfo.h"
#include "platform/system/CrashCapture.h"
#include "platform/system/PropertyList.h"
#include "platform/system/SystemLog.h"
#include "toolbox/VXTLogger.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrashExtension = ".crash";
// Appended to the full report name, as in "100-2.1-exc.crash.exc", so a companion file never ends
// in ".crash" and can't be taken for a report itself.
constexpr const char* kExceptionExtension = ".exc";
constexpr const char* kLogsExtension = ".logs";
// Stands where a signal crash has its number, and tells loadReport() to expect an exception
// archive.
constexpr const char* kExceptionKind = "exc";

std::shared_ptr<VXTLogger> logger() {
  return VXTLogger::sharedLogger();
}

// An unreadable file gives nullopt, an empty one an empty string.
std::optional<std::string> readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Items that are not strings are dropped; a file that is no list at all gives nullopt.
std::optional<std::vector<std::string>> readStringArray(const fs::path& path) {
  const auto text = readText(path);
  if (!text) return std::nullopt;
  const auto list = platform::PropertyList::read(
      std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
  if (!list || !list->is_array()) return std::nullopt;
  std::vector<std::string> lines;
  for (const auto& item : *list)
    if (item.is_string()) lines.push_back(item.get<std::string>());
  return lines;
}

// Returns the failure text, so here nullopt means success, the reverse of the readers around it.
std::optional<std::string> writeStringArray(const fs::path& path,
                                            const std::vector<std::string>& lines) {
  const auto bytes = platform::PropertyList::writeBinary(platform::Json(lines));
  if (!bytes) return "the lines can't form a property list";
  return platform::writeFileAtomically(path.string(), *bytes);
}

// The name is required; a missing reason, or one that is no string, becomes empty.
std::optional<VSHCrashReportData::Exception> readException(const fs::path& path) {
  const auto text = readText(path);
  const auto archive = text ? platform::parseJson(*text) : std::nullopt;
  if (!archive || !archive->is_object()) return std::nullopt;
  const auto name = archive->find("name");
  const auto reason = archive->find("reason");
  if (name == archive->end() || !name->is_string()) return std::nullopt;
  return VSHCrashReportData::Exception{
      name->get<std::string>(),
      reason != archive->end() && reason->is_string() ? reason->get<std::string>() : ""};
}

// The leading integer of the text, 0 when it has none.
std::int32_t leadingInteger(const std::string& text) {
  return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// A version fit for a file name: no folder separators.
std::string fileNameSafe(std::string text) {
  // With a "/" left in, joining the name to the reports folder would point into a subfolder: "2/1"
  // becomes "2_1".
  std::replace(text.begin(), text.end(), '/', '_');
  return text;
}

void removeLogged(const fs::path& path, const char* func) {
  std::error_code error;
  // remove() returns false without an error when the file is already gone, so only real failures
  // are logged.
  if (!fs::remove(path, error) && error)
    logger()->logFuncError(func, "Unable to delete file: %@ (Error: %@)", path.filename().string(),
                           error.message());
}

}  // namespace

std::shared_ptr<VSHCrashReportController> VSHCrashReportController::sharedInstance() {
  static const std::shared_ptr<VSHCrashReportController> instance = create(defaultReportsPath());
  return instance;
}

std::optional<fs::path> VSHCrashReportController::defaultReportsPath() {
  // A variable that is set but empty counts as unset. With only HOME=/home/u the result is
  // /home/u/.cache/kestrelbox/CrashReports.
  fs::path caches;
  if (const auto cache = platform::ProcessInfo::environmentValue("XDG_CACHE_HOME");
      cache && !cache->empty())
    caches = *cache;
  else if (const auto home = platform::ProcessInfo::environmentValue("HOME");
           home && !home->empty())
    caches = fs::path(*home) / ".cache";
  else
    return std::nullopt;
  return caches / "kestrelbox" / kReportsDirectoryName;
}

std::shared_ptr<VSHCrashReportController> VSHCrashReportController::create(
    const std::optional<fs::path>& reportsPath) {
  if (!reportsPath || reportsPath->empty()) {
    logger()->logFuncError(__func__, "Unable to locate temp directory to store reports.");
    return nullptr;
  }
  std::error_code error;
  if (fs::exists(*reportsPath, error) && !fs::is_directory(*reportsPath, error)) {
    logger()->logFuncError(__func__, "Unable to create temp directory to store reports.");
    logger()->logFuncError(__func__, "A file with the same name already exists.");
    return nullptr;
  }
  if (!fs::is_directory(*reportsPath, error)) {
    fs::create_directories(*reportsPath, error);
    // Only a folder made here gets its mode set; one that already exists keeps what it has.
    if (!error) fs::permissions(*reportsPath, fs::perms::owner_all, error);
    if (error) {
      logger()->logFuncError(__func__, "Unable to create temp directory to store reports.");
      logger()->logFuncError(__func__, "Error: %@", error.message());
      return nullptr;
    }
  }
  // observe() relies on weak_from_this(), which works only while a shared_ptr owns the controller.
  return std::make_shared<VSHCrashReportController>(Private{}, *reportsPath);
}

VSHCrashReportController::VSHCrashReportController(Private, fs::path reportsPath)
    : appName_(platform::Bundle::main().infoString("CFBundleName").value_or("")),
      appVersion_(platform::Bundle::main().infoString("CFBundleVersion").value_or("")),
      reportsPath_(std::move(reportsPath)) {}

VSHCrashReportController::~VSHCrashReportController() {
  // The capture is shared by the whole process, so a controller that didn't start it must leave it
  // running.
  if (isRunning_) platform::CrashCapture::stop();
  stopObservingAll();
}

const std::vector<int>& VSHCrashReportController::caughtSignals() {
  static const std::vector<int> signals = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGTRAP};
  return signals;
}

void VSHCrashReportController::registerHandler(
    std::shared_ptr<VSHCrashReportHandlerProtocol> handler) {
  handler_ = std::move(handler);
}

void VSHCrashReportController::unregisterHandler(
    const std::shared_ptr<VSHCrashReportHandlerProtocol>& handler) {
  // Comparing pointers means that a handler unregistering late can't remove the one that replaced
  // it.
  if (handler_ == handler) handler_.reset();
}

bool VSHCrashReportController::start() {
  // Runs before the capture starts, so old crashes are written as reports and the delegate is told
  // even when start() then returns false.
  const Collected collected = collectCapturedCrashes();
  // The version goes along as the label of the record, so a crash collected after an update is
  // still filed under the version that crashed.
  if (const auto error =
          platform::CrashCapture::start(reportsPath_, caughtSignals(), appVersion_)) {
    logger()->logFuncError(__func__, "Unable to catch crashes: %@", error->localizedDescription());
    return false;
  }
  isRunning_ = true;
  // The flags look only at crashes collected by this call, but one match sends every stored
  // report, older ones included.
  if ((collected.signals && sendOnCrash_) || (collected.exceptions && sendOnException_))
    sendStoredCrashReports();
  return true;
}

void VSHCrashReportController::stop() {
  if (isRunning_) platform::CrashCapture::stop();
  isRunning_ = false;
  // The cached list stays, but a handled status no longer deletes files until the reports are
  // loaded and observed again.
  stopObservingAll();
}

VSHCrashReportController::Collected VSHCrashReportController::collectCapturedCrashes() {
  Collected collected;
  std::error_code error;
  std::vector<fs::path> records;
  for (const auto& entry : fs::directory_iterator(reportsPath_, error))
    if (platform::CrashCapture::isFinishedRecord(entry.path())) records.push_back(entry.path());
  // Directory order is unspecified; sorting makes the order of work repeatable.
  std::sort(records.begin(), records.end());
  for (const auto& path : records) {
    // A record stays until its report is written, so a failed write is tried again.
    const auto record = platform::CrashCapture::read(path);
    // A record that can't be read skips this line and sets no flag, and is then removed, since
    // trying it again would give no report.
    if (record && !writeReportFiles(*record)) continue;
    // Signal 0 marks an uncaught exception.
    if (record && record->signal == 0) collected.exceptions = true;
    if (record && record->signal != 0) collected.signals = true;
    removeLogged(path, __func__);
  }
  if (collected.signals || collected.exceptions) {
    // The cache is dropped before the delegate is told, so a delegate that asks for
    // storedCrashReports() at once sees the new reports.
    storedReports_.reset();
    if (const auto told = delegate()) told->appCrashed();
  }
  return collected;
}

bool VSHCrashReportController::writeReportFiles(const platform::CrashRecord& record) {
  const std::string version = record.label.empty() ? appVersion_ : record.label;
  const std::string kind = record.signal == 0 ? kExceptionKind : std::to_string(record.signal);
  // Signal 11 in version 2.1 at 978307300 seconds since 1970 gives "100-2.1-11.crash".
  const fs::path path = reportsPath_ / reportFileName(record.time, version, kind);
  auto failure = writeStringArray(path, record.callStack);
  // The first failure skips the remaining files and returns false. The caller then keeps the
  // record, and the next collection writes the whole set again under the same name.
  if (!failure && record.signal == 0) {
    const platform::Json archive = {{"name", record.exceptionName},
                                    {"reason", record.exceptionReason}};
    const std::string text = platform::writeJson(archive);
    failure = platform::writeFileAtomically(
        path.string() + kExceptionExtension,
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  if (!failure && attachLogs_)
    failure = writeStringArray(path.string() + kLogsExtension, latestLogs(record.time));
  if (failure)
    logger()->logFuncError(__func__, "Unable to write crash report %@: %@",
                           path.filename().string(), *failure);
  return !failure;
}

std::vector<std::string> VSHCrashReportController::latestLogs(double crashDate) const {
  // An interval of 0 sets no lower bound. A crash at 1000 with an interval of 60 reads entries
  // from 940 on.
  const std::optional<double> since =
      logsInterval_ == 0 ? std::nullopt : std::optional<double>(crashDate - logsInterval_);
  const std::string identifier = platform::Bundle::main().bundleIdentifier().value_or("");
  std::vector<std::string> lines;
  for (const auto& entry : platform::SystemLog::shared()->entries(since)) {
    // The log is read after the crash, often in a later run, so newer lines must be left out.
    if (entry.time > crashDate) continue;
    // An entry counts when its sender starts with the app name or its message mentions the app
    // name or the bundle identifier. The identifier is tested for emptiness first, because an
    // empty string is found in every message.
    const bool fromApp =
        entry.sender.starts_with(appName_) ||
        (!identifier.empty() && entry.message.find(identifier) != std::string::npos) ||
        entry.message.find(appName_) != std::string::npos;
    if (fromApp)
      lines.push_back(
          platform::format("[%.0f] [%@] \t %@", entry.time, entry.sender, entry.message));
  }
  return lines;
}

VSHCrashReportController::ReportList VSHCrashReportController::storedCrashReports() {
  // A failed load is cached as an empty list, so later calls don't list the folder again until
  // storedReports_ is reset.
  if (!storedReports_) storedReports_ = loadStoredCrashReports().value_or(ReportList());
  return *storedReports_;
}

std::optional<VSHCrashReportController::ReportList>
VSHCrashReportController::loadStoredCrashReports() {
  // Must come before the listing, so that files written for fresh crashes are part of it.
  collectCapturedCrashes();
  std::error_code error;
  std::vector<std::string> names;
  // Capture records are no leftovers: one is live or waits for its report to be written.
  for (const auto& entry : fs::directory_iterator(reportsPath_, error))
    if (!isCaptureRecord(entry.path())) names.push_back(entry.path().filename().string());
  // Leaves before anything is deleted or unobserved, because a partial listing can't show which
  // files belong together.
  if (error) {
    logger()->logFuncError(__func__, "Unable to load crash reports from temp directory.");
    return std::nullopt;
  }
  // Names sort as text, so times with the same number of digits come oldest first.
  std::sort(names.begin(), names.end());
  // Every file starts as a leftover, and each loaded report then claims its own. An ".exc" or
  // ".logs" file without its ".crash" file is never claimed and gets deleted.
  std::set<std::string> leftovers(names.begin(), names.end());
  // The load makes new objects for the same files, and only the newest ones may act on a status
  // change.
  stopObservingAll();

  ReportList loaded;
  for (const auto& name : names) {
    if (!name.ends_with(kCrashExtension)) continue;
    const auto report = loadReport(name);
    // The file stays among the leftovers and is deleted below.
    if (!report) continue;
    for (const auto& file : report->getAllReportFiles()) leftovers.erase(file);
    observe(report);
    loaded.push_back(report);
  }
  for (const auto& leftover : leftovers) {
    logger()->logFuncInfo(__func__, "Found Leftover file: %@", leftover);
    removeLogged(reportsPath_ / leftover, __func__);
  }
  return loaded;
}

std::shared_ptr<VSHCrashReportData> VSHCrashReportController::loadReport(
    const std::string& fileName) {
  // Time and kind hold no "-", so the version is everything between the first and the last.
  const std::string stem =
      fileName.substr(0, fileName.size() - std::string(kCrashExtension).size());
  // For "100-2.1-beta-11" first is 3 and last is 12, which gives time "100", version "2.1-beta"
  // and kind "11".
  const auto first = stem.find('-');
  const auto last = stem.rfind('-');
  // With fewer than two hyphens a part is missing, as in "100-11". An empty version, as in
  // "100--11", is accepted.
  if (first == std::string::npos || first == last) return nullptr;
  const std::string kind = stem.substr(last + 1);
  // An unreadable call stack is no reason to lose the report; it loads with no frames.
  const auto callStack =
      readStringArray(reportsPath_ / fileName).value_or(std::vector<std::string>());

  std::shared_ptr<VSHCrashReportData> report;
  if (kind == kExceptionKind) {
    const std::string archive = fileName + kExceptionExtension;
    auto exception = readException(reportsPath_ / archive);
    // Unlike the call stack, the archive is required: without a name there is no exception to
    // report.
    if (!exception) return nullptr;
    report = std::make_shared<VSHCrashReportData>(std::move(*exception), callStack);
    report->addReportFile(archive);
  } else {
    report = std::make_shared<VSHCrashReportData>(leadingInteger(kind), callStack);
  }
  report->addReportFile(fileName);
  const std::string logs = fileName + kLogsExtension;
  std::error_code error;
  // Logs are optional. Once the file exists the report claims it, even if its content can't be
  // read, so it goes when the report is handled.
  if (fs::exists(reportsPath_ / logs, error)) {
    report->setLogs(readStringArray(reportsPath_ / logs).value_or(std::vector<std::string>()));
    report->addReportFile(logs);
  }
  report->setCrashDate(parseEpochDate(stem.substr(0, first)));
  // The files don't record the app name, so the present one is used; the version comes from the
  // file name.
  report->setAppName(appName_);
  report->setAppVersion(stem.substr(first + 1, last - first - 1));
  return report;
}

void VSHCrashReportController::observe(const std::shared_ptr<VSHCrashReportData>& report) {
  // observedReports_ owns the report and the report keeps the callback, so a strong pointer here
  // would form a cycle and the controller would never be destroyed.
  std::weak_ptr<VSHCrashReportController> weakSelf = weak_from_this();
  report->observeStatus([weakSelf](VSHCrashReportData& changed) {
    if (const auto self = weakSelf.lock()) self->reportStatusChanged(changed);
  });
  observedReports_.push_back(report);
}

void VSHCrashReportController::stopObservingAll() {
  // Callers may still hold these reports, so clearing the list alone would leave their callbacks
  // in place.
  for (const auto& report : observedReports_) report->stopObservingStatus();
  observedReports_.clear();
}

void VSHCrashReportController::reportStatusChanged(VSHCrashReportData& report) {
  // Matches by address, since two reports may hold equal data.
  const auto isThis = [&report](const std::shared_ptr<VSHCrashReportData>& candidate) {
    return candidate.get() == &report;
  };
  if (report.reportStatus() == VSHCrashReportData::kStatusHandled) {
    for (const auto& file : report.getAllReportFiles()) removeLogged(reportsPath_ / file, __func__);
    if (storedReports_) std::erase_if(*storedReports_, isThis);
  }
  // Applies to any changed status: a report that was not handled also leaves this list, but keeps
  // its files and its place in storedReports_.
  std::erase_if(observedReports_, isThis);
}

void VSHCrashReportController::sendCrash(const std::shared_ptr<VSHCrashReportData>& report) {
  sendCrashes({report});
}

void VSHCrashReportController::sendCrashes(const ReportList& reports) {
  // The handler gets its own copy, because marking a report handled erases it from storedReports_
  // while the handler may still be looping. With no handler nothing happens and the files stay.
  if (handler_) handler_->handleCrashReportData(ReportList(reports));
}

void VSHCrashReportController::sendStoredCrashReports() {
  const auto reports = storedCrashReports();
  // An empty list is not passed on, so a handler reached this way can count on at least one
  // report.
  if (!reports.empty()) sendCrashes(reports);
}

void VSHCrashReportController::logCrash(const std::shared_ptr<VSHCrashReportData>& report) {
  logCrashes({report});
}

void VSHCrashReportController::logCrashes(const ReportList& reports) {
  for (const auto& report : reports)
    logger()->logFuncInfo(__func__, "***\n%@\n\n", report->stringValue());
}

void VSHCrashReportController::deleteStoredCrashReports() {
  std::error_code error;
  // Paths are gathered first, because it is unspecified whether a directory iterator notices files
  // removed during the walk.
  std::vector<fs::path> files;
  // Finished records are taken too, so crashes not yet turned into reports are deleted with the
  // rest.
  for (const auto& entry : fs::directory_iterator(reportsPath_, error))
    if (!isLiveCapture(entry.path())) files.push_back(entry.path());
  if (error) {
    logger()->logFuncError(
        __func__, "Unable to read crash reports from temp directory (Error: %@).", error.message());
    return;
  }
  for (const auto& file : files) {
    // A separate code for each file lets the loop go on after a failure.
    std::error_code removeError;
    if (!fs::remove(file, removeError) && removeError)
      logger()->logFuncError(__func__, "Unable to delete file %@ (Error: %@)",
                             file.filename().string(), removeError.message());
  }
  // Done even when some files could not be deleted; the next load finds those again.
  stopObservingAll();
  storedReports_.reset();
}

bool VSHCrashReportController::isCaptureRecord(const fs::path& path) {
  // extension() returns the dot as well, so it is put in front of the constant.
  return path.extension() == std::string(".") + platform::CrashCapture::kRecordExtension;
}

bool VSHCrashReportController::isLiveCapture(const fs::path& path) {
  return isCaptureRecord(path) && !platform::CrashCapture::isFinishedRecord(path);
}

double VSHCrashReportController::parseEpochDate(const std::string& text) {
  // strtod gives 0 both for "0" and for text without a number, so the two can't be told apart and
  // both yield the present time. "100" gives 978307300.
  const double seconds = std::strtod(text.c_str(), nullptr);
  return seconds == 0 ? platform::Clock::shared()->now() : seconds + kSecondsFrom1970To2001;
}

std::string VSHCrashReportController::reportFileName(double crashDate, const std::string& version,
                                                     const std::string& kind) {
  // Fractions are rounded away: 978307300.4 is written as "100" and read back as 978307300.
  // Hyphens in the version may stay, as loadReport() splits only at the first and the last.
  return platform::format("%0.f-%@-%@%@", crashDate - kSecondsFrom1970To2001, fileNameSafe(version),
                          kind, kCrashExtension);
}
