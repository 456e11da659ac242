/*
 * Stores each report as a file of its own and uses the sorted directory listing as the queue, so
 * no index has to be kept in step with the files. A report enters through add, which already marks
 * it as being sent, or is taken up again through beginSending; either way the caller must finish
 * with endSending, which clears the mark and deletes the file after a success. The marks live in
 * memory only, so after a restart all stored files count as waiting again.
 */
#include "Shared/Feedback/Classes/VSHFeedbackOutbox.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/Clock.h"
#include "platform/core/FileReplacement.h"
#include "platform/core/Format.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/Uuid.h"
#include "toolbox/VXTLogger.h"

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. With HOME=/home/user and no XDG_STATE_HOME the
// result is /home/user/.local/state/kestrelbox/feedback-outbox.
fs::path VSHFeedbackOutbox::defaultDirectory() {
  fs::path state;
  if (const auto value = platform::ProcessInfo::environmentValue("XDG_STATE_HOME");
      value && !value->empty())
    state = *value;
  else if (const auto home = platform::ProcessInfo::environmentValue("HOME");
           home && !home->empty())
    state = fs::path(*home) / ".local" / "state";
  else
    return {};
  return state / "kestrelbox" / "feedback-outbox";
}

VSHFeedbackOutbox::VSHFeedbackOutbox(fs::path directory) : directory_(std::move(directory)) {}

// A directory that already exists is taken with the permissions it has; a newly created one is
// narrowed to its owner, because create_directories leaves the mode to the process's umask.
bool VSHFeedbackOutbox::prepareDirectory() const {
  if (directory_.empty()) return false;
  std::error_code error;
  if (fs::is_directory(directory_, error)) return true;
  fs::create_directories(directory_, error);
  if (!error) fs::permissions(directory_, fs::perms::owner_all, error);
  return !error;
}

std::optional<std::string> VSHFeedbackOutbox::add(std::span<const std::uint8_t> report) {
  if (!prepareDirectory()) {
    VXTLogger::sharedLogger()->logFuncError(__func__, "No outbox for feedback reports at %@",
                                            directory_.string());
    return std::nullopt;
  }
  // Names sort in the order the reports were made.
  const auto microseconds = static_cast<std::uint64_t>(platform::Clock::shared()->now() * 1e6);
  // Zero padding makes text order equal number order: a time of 1400000000.5 gives
  // 1400000000500000, sixteen digits. The sequence number orders reports made by this object
  // within one microsecond, and the UUID keeps names from two processes apart.
  const std::string entry = platform::format("%016llu-%06llu-%@%@", microseconds, ++sequence_,
                                             platform::Uuid::random().string(), kExtension);
  if (const auto failure = platform::writeFileAtomically((directory_ / entry).string(), report)) {
    VXTLogger::sharedLogger()->logFuncError(__func__, "Unable to keep feedback report: %@",
                                            *failure);
    return std::nullopt;
  }
  // Marked before dropOldest runs, so the new report can't be the one dropped, even if the clock
  // was set back and its name sorts first.
  sending_.insert(entry);
  dropOldest();
  return entry;
}

// A missing directory gives an empty list, because the error_code overload yields an end iterator
// instead of throwing. Directory order is unspecified, hence the sort.
std::vector<std::string> VSHFeedbackOutbox::entries() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(directory_, error))
    if (item.path().extension() == kExtension) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The mark is set after the file was read, so an entry that can't be opened does not stay marked
// and needs no endSending.
std::optional<std::vector<std::uint8_t>> VSHFeedbackOutbox::beginSending(const std::string& entry) {
  if (sending_.contains(entry)) return std::nullopt;
  std::ifstream in(directory_ / entry, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> report{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  sending_.insert(entry);
  return report;
}

void VSHFeedbackOutbox::endSending(const std::string& entry, bool sent) {
  sending_.erase(entry);
  std::error_code error;
  if (sent) fs::remove(directory_ / entry, error);
}

// Entries being sent are skipped, not dropped. With 22 entries of which the oldest is being sent,
// the second and third go and 20 remain; if all are being sent, the outbox stays above kCapacity
// for now.
void VSHFeedbackOutbox::dropOldest() {
  auto names = entries();
  for (auto name = names.begin(); names.size() > kCapacity && name != names.end();) {
    if (sending_.contains(*name)) {
      ++name;
      continue;
    }
    VXTLogger::sharedLogger()->logFuncError(__func__, "Outbox full: dropped feedback report %@",
                                            *name);
    std::error_code error;
    fs::remove(directory_ / *name, error);
    name = names.erase(name);
  }
}
