/*
 * Keeps a directory of log files whose names hold a random six-digit hexadecimal part, and prunes
 * the oldest beyond a limit. Each listing scans the directory anew and builds fresh file infos;
 * the sorted lists and the pruning all rest on that one scan. Creating a file prunes at once on
 * the caller's queue, while changing the limit prunes later on the logging queue. No list is held
 * between calls, so files that come or go by other means are noticed at the next scan.
 */
#include "ThirdParty/QueuedLogging/QLLogFileManagerDefault.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ThirdParty/QueuedLogging/QLLog.h"
#include "ThirdParty/QueuedLogging/QLLogFileInfo.h"
#include "ThirdParty/QueuedLogging/QLLogToConsole.h"
#include "internal/QLLogFileMode.h"
#include "platform/core/AppendOnlyFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Format.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/Uuid.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kLogsDirectoryPermissions = fs::perms::owner_all;

// The infos are handed over as non-const because reading a name fills its cache.
template <class T, class Map>
std::vector<T> mapped(const std::vector<std::shared_ptr<QLLogFileInfo>>& infos, Map map) {
  std::vector<T> result;
  result.reserve(infos.size());
  for (const auto& info : infos) result.push_back(map(*info));
  return result;
}

}  // namespace

// The pass key leads construction through here, so a shared_ptr always owns the manager, as
// weak_from_this() in setMaximumNumberOfLogFiles() requires.
std::shared_ptr<QLLogFileManagerDefault> QLLogFileManagerDefault::create(
    const std::optional<std::string>& logsDirectory) {
  return std::make_shared<QLLogFileManagerDefault>(PassKey(),
                                                   logsDirectory.value_or(defaultLogsDirectory()));
}

QLLogFileManagerDefault::QLLogFileManagerDefault(PassKey, std::string logsDirectory)
    : logsDirectory_(std::move(logsDirectory)) {}

std::string QLLogFileManagerDefault::defaultLogsDirectory() {
  const auto home = platform::ProcessInfo::environmentValue("HOME").value_or("");
  return (fs::path(home) / "Documents" / "Logs").string();
}

// Four characters of prefix and six digits make the minimum of 10, which also keeps begin() + 10
// within the name. What follows is not checked, so "log-1A2B3C.archived.txt" still counts and
// archived files are listed and pruned too.
bool QLLogFileManagerDefault::isLogFile(const std::string& fileName) {
  if (!fileName.starts_with("log-") || fileName.size() < 10) return false;
  return std::all_of(fileName.begin() + 4, fileName.begin() + 10,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// isLogFile() takes only capital A to F, so a name with lowercase digits would be neither listed
// nor pruned.
std::string QLLogFileManagerDefault::generateShortUUID() {
  return platform::Uuid::random().string().substr(0, 6);
}

// Makes the directory when it is absent, so each scan or new file can bring it back after a
// deletion. The path is returned even after a failure; callers meet the error when they use it.
std::string QLLogFileManagerDefault::logsDirectory() {
  std::error_code failure;
  if (!fs::exists(logsDirectory_, failure)) {
    const fs::path directory(logsDirectory_);
    // Parents get the default permissions; only the log directory itself is narrowed below.
    fs::create_directories(directory.parent_path(), failure);
    if (!failure) fs::create_directory(directory, failure);
    // Logs can hold anything the program says: only the user may look in.
    if (!failure) fs::permissions(directory, kLogsDirectoryPermissions, failure);
    if (failure)
      QLLogToConsole(platform::format("QLFileLogManagerDefault: Error creating logsDirectory: %@",
                                      failure.message()));
  }
  return logsDirectory_;
}

std::vector<std::string> QLLogFileManagerDefault::unsortedLogFilePaths() {
  std::vector<std::string> paths;
  std::error_code failure;
  // An error ends the scan quietly, with the paths found so far or none.
  for (fs::directory_iterator it(logsDirectory(), failure), end; !failure && it != end;
       it.increment(failure)) {
    if (isLogFile(it->path().filename().string())) paths.push_back(it->path().string());
  }
  return paths;
}

std::vector<std::string> QLLogFileManagerDefault::unsortedLogFileNames() {
  return mapped<std::string>(unsortedLogFileInfos(),
                             [](QLLogFileInfo& info) { return info.fileName(); });
}

std::vector<std::shared_ptr<QLLogFileInfo>> QLLogFileManagerDefault::unsortedLogFileInfos() {
  std::vector<std::shared_ptr<QLLogFileInfo>> infos;
  for (const auto& path : unsortedLogFilePaths())
    infos.push_back(QLLogFileInfo::logFileWithPath(path));
  return infos;
}

std::vector<std::string> QLLogFileManagerDefault::sortedLogFilePaths() {
  return mapped<std::string>(sortedLogFileInfos(),
                             [](QLLogFileInfo& info) { return info.filePath(); });
}

std::vector<std::string> QLLogFileManagerDefault::sortedLogFileNames() {
  return mapped<std::string>(sortedLogFileInfos(),
                             [](QLLogFileInfo& info) { return info.fileName(); });
}

// Dates are kept in each info once read, so the comparisons agree with each other during the sort.
std::vector<std::shared_ptr<QLLogFileInfo>> QLLogFileManagerDefault::sortedLogFileInfos() {
  auto infos = unsortedLogFileInfos();
  std::stable_sort(infos.begin(), infos.end(), QLLogFileInfo::reverseCompareByCreationDate);
  return infos;
}

std::optional<std::string> QLLogFileManagerDefault::createNewLogFile() {
  const fs::path directory(logsDirectory());
  std::string path;
  std::error_code failure;
  do {
    path = (directory / platform::format("log-%@.txt", generateShortUUID())).string();
  } while (fs::exists(path, failure));
  // Opening creates the file with its mode. The handle is dropped at once, and the caller opens
  // the returned path itself.
  if (!platform::AppendOnlyFile::open(path, kQLLogFileMode)) return std::nullopt;
  // Pruning comes after creation, so the new, unarchived file is there to be recognised as the
  // current one and left out of the count.
  deleteOldLogFiles();
  return path;
}

uint32_t QLLogFileManagerDefault::maximumNumberOfLogFiles() const {
  return maximumNumberOfLogFiles_.load();
}

void QLLogFileManagerDefault::setMaximumNumberOfLogFiles(uint32_t maximum) {
  // exchange() sets the limit and reveals the old one in a single step, so an unchanged value
  // starts no scan.
  if (maximumNumberOfLogFiles_.exchange(maximum) == maximum) return;
  // The weak pointer lets the manager go while the work is still queued; the pruning is then
  // skipped.
  QLLog::loggingQueue()->async([weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->deleteOldLogFiles();
  });
}

void QLLogFileManagerDefault::deleteOldLogFiles() {
  auto infos = sortedLogFileInfos();
  if (infos.empty()) return;
  // The file being written does not count. Files made within one tick of the file system's
  // clock share their date, so it is looked for among all the newest ones.
  const auto newestDate = infos.front()->creationDate();
  // Stops at the first file that is older than the newest or not archived. If files A and B share
  // the newest date and only A is archived, it stops at B. If every newest file is archived, it
  // stops at an older one or the end, and the date check below then exempts nothing.
  const auto current = std::find_if(infos.begin(), infos.end(), [&](const auto& info) {
    return info->creationDate() != newestDate || !info->isArchived();
  });
  if (current != infos.end() && (*current)->creationDate() == newestDate) infos.erase(current);
  std::error_code failure;
  // The list runs from newest to oldest, so the tail goes. With a limit of 3, a current file and
  // four archived ones, the current file is taken out and only the oldest of the four is removed,
  // which leaves four files in all. A limit of 0 keeps just the current file.
  for (size_t i = maximumNumberOfLogFiles(); i < infos.size(); ++i)
    fs::remove(infos[i]->filePath(), failure);
}
