/*
 * Appends log entries to a text file and reads them back. write turns an entry into one escaped,
 * tab-separated line, moves a full file aside and appends; entries parses the older file and then
 * the current one through readEntries and parseLine. Escaping and parsing must stay inverse,
 * because the raw tabs and line breaks are what separates fields and entries. The mutex covers one
 * FileSystemLog object, so the rotation is not locked against other writers of the same path.
 */
#include "platform/system/FileSystemLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Clock.h"
#include "platform/core/UniqueFd.h"

namespace platform {
namespace {

// The backslash is escaped too, so that a literal backslash followed by n in a message does not
// come back as a line break.
std::string escaped(std::string_view text) {
  std::string result;
  for (const char c : text) {
    switch (c) {
      case '\\':
        result += "\\\\";
        break;
      case '\n':
        result += "\\n";
        break;
      case '\r':
        result += "\\r";
        break;
      case '\t':
        result += "\\t";
        break;
      default:
        result += c;
    }
  }
  return result;
}

std::string unescaped(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      result += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'n':
        result += '\n';
        break;
      case 'r':
        result += '\r';
        break;
      case 't':
        result += '\t';
        break;
      // Covers the doubled backslash; an unknown escape loses its backslash and keeps its
      // character.
      default:
        result += text[i];
    }
  }
  return result;
}

// One entry from its line; empty for a line that is not one.
std::optional<SystemLogEntry> parseLine(const std::string& line) {
  // Each search runs only if the one before found a tab, so fewer than three tabs leave third at
  // npos.
  const auto first = line.find('\t');
  const auto second = first == std::string::npos ? first : line.find('\t', first + 1);
  const auto third = second == std::string::npos ? second : line.find('\t', second + 1);
  if (third == std::string::npos) return std::nullopt;
  SystemLogEntry entry;
  char* end = nullptr;
  entry.time = std::strtod(line.c_str(), &end);
  // The number must reach exactly to the first tab: "12.5x" as the time refuses the line.
  if (end != line.c_str() + first) return std::nullopt;
  const std::string priority = line.substr(first + 1, second - first - 1);
  if (priority.size() != 1 || priority[0] < '0' || priority[0] > '7') return std::nullopt;
  entry.priority = priority[0] - '0';
  entry.sender = unescaped(std::string_view(line).substr(second + 1, third - second - 1));
  entry.message = unescaped(std::string_view(line).substr(third + 1));
  return entry;
}

void readEntries(const std::string& path, std::optional<double> since,
                 std::vector<SystemLogEntry>* entries) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto entry = parseLine(line);
    if (entry && (!since || entry->time >= *since)) entries->push_back(*entry);
  }
}

}  // namespace

std::string FileSystemLog::defaultPath(const std::string& sender) {
  std::string state;
  if (const char* value = std::getenv("XDG_STATE_HOME"); value && *value)
    state = value;
  else if (const char* home = std::getenv("HOME"); home && *home)
    state = std::string(home) + "/.local/state";
  // The sender becomes a file name, so one with a slash gives no path.
  if (state.empty() || sender.empty() || sender.find('/') != std::string::npos || sender == "." ||
      sender == "..")
    return {};
  return state + "/kestrelbox/log/" + sender + ".log";
}

FileSystemLog::FileSystemLog(std::string path, std::string sender, std::size_t maximumBytes)
    : path_(std::move(path)), sender_(std::move(sender)), maximumBytes_(maximumBytes) {}

void FileSystemLog::write(int priority, std::string_view message) {
  if (path_.empty()) return;
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%.6f\t%d\t", Clock::shared()->now(),
                std::clamp(priority, 0, 7));
  const std::string line = stamp + escaped(sender_) + "\t" + escaped(message) + "\n";

  const std::lock_guard lock(mutex_);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
  struct stat info {};
  // With a limit of 1000, a file of 950 bytes and a line of 60 make 1010, so the file is moved
  // aside first and the line starts a new one.
  if (::stat(path_.c_str(), &info) == 0 &&
      static_cast<std::size_t>(info.st_size) + line.size() > maximumBytes_)
    ::rename(path_.c_str(), (path_ + ".1").c_str());
  const UniqueFd fd(
      ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  // One write per line: appends of whole lines from several writers never interleave. A log
  // that can't be written loses the line, as logging never fails its caller.
  if (fd.valid()) {
    [[maybe_unused]] const auto written = ::write(fd.get(), line.data(), line.size());
  }
}

std::vector<SystemLogEntry> FileSystemLog::entries(std::optional<double> since) {
  std::vector<SystemLogEntry> entries;
  if (path_.empty()) return entries;
  const std::lock_guard lock(mutex_);
  // The moved file holds the earlier lines, so reading it first keeps the entries in the order
  // they were written.
  readEntries(path_ + ".1", since, &entries);
  readEntries(path_, since, &entries);
  return entries;
}

}  // namespace platform
