/*
 * Keeps each named text slot as a file and counts its changes in a companion file beside it.
 * Opening a slot checks the name, then either creates the directory and file or requires a regular
 * file to be there. Writes and removals pass through one routine that locks the companion, makes
 * the change and then raises the count. Reads take no lock and rely on that order and on
 * whole-file replacement.
 */
#include "platform/core/NamedPasteboard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/core/FileReplacement.h"
#include "platform/core/UniqueFd.h"

namespace platform {

namespace {

bool makePrivateDirectory(const std::string& directory) {
  std::error_code error;
  // The error is ignored because mkdir below fails anyway when the parent is missing.
  std::filesystem::create_directories(std::filesystem::path(directory).parent_path(), error);
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  // lstat does not follow links, so a symbolic link in the directory's place is refused even after
  // EEXIST.
  return ::lstat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Replaces the file's content atomically (a new file renamed over it).
bool replaceText(const std::string& path, std::string_view text) {
  return !writeFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string counterPath(const std::string& slotPath) {
  return slotPath + "..changes";
}

std::int64_t readCount(int fd) {
  char text[32] = {};
  // One byte stays unread so that the text ends in NUL for strtoll. An empty, newly created
  // counter reads as 0.
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  return std::strtoll(text, nullptr, 10);
}

}  // namespace

NamedPasteboard::NamedPasteboard(platform::PassKey<NamedPasteboard>, std::string name,
                                 std::string path)
    : name_(std::move(name)), path_(std::move(path)) {}

std::string NamedPasteboard::defaultDirectory() {
  // A variable set to an empty text counts as unset; otherwise the path would start at the root
  // directory.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
    return std::string(cache) + "/kestrelbox/pasteboards";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/kestrelbox/pasteboards";
  return {};
}

bool NamedPasteboard::isValidName(std::string_view name) {
  return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::shared_ptr<NamedPasteboard> NamedPasteboard::withName(const std::string& name, bool create,
                                                           const std::string& directory) {
  if (!isValidName(name) || directory.empty()) return nullptr;
  const std::string path = directory + "/" + name;
  if (create) {
    if (!makePrivateDirectory(directory)) return nullptr;
    // There is no O_TRUNC, so opening an existing slot with create keeps its text. O_NOFOLLOW
    // makes the open fail when the name is a symbolic link.
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) return nullptr;
  } else {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  }
  return std::make_shared<NamedPasteboard>(platform::PassKey<NamedPasteboard>(), name, path);
}

std::optional<std::string> NamedPasteboard::string() const {
  // A replacement during the loop leaves this descriptor on the old file, so the result never
  // mixes two texts.
  const UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // An empty slot, such as one just created, reads the same as a missing one.
  if (text.empty()) return std::nullopt;
  return text;
}

bool NamedPasteboard::setString(std::string_view text) {
  return countedChange([&] { return replaceText(path_, text); });
}

bool NamedPasteboard::remove() {
  // A slot that is already gone counts as removed, so removing it again succeeds and still raises
  // the count. The companion file stays, which lets the count continue after re-creation.
  return countedChange([&] { return ::unlink(path_.c_str()) == 0 || errno == ENOENT; });
}

std::int64_t NamedPasteboard::changeCount() const {
  const UniqueFd fd(::open(counterPath(path_).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  return fd.valid() ? readCount(fd.get()) : 0;
}

bool NamedPasteboard::countedChange(const std::function<bool()>& change) {
  const UniqueFd counter(
      ::open(counterPath(path_).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  // The lock is on the companion because the slot's own file is replaced or unlinked by the
  // change, and a lock on it would stay with the old file. It is released when the descriptor
  // closes.
  if (!counter.valid() || ::flock(counter.get(), LOCK_EX) != 0) return false;
  // The content changes before the count, so a reader that sees the new count reads the new
  // content.
  if (!change()) return false;
  // Read under the lock, so two writers cannot both store the same next number.
  const std::string next = std::to_string(readCount(counter.get()) + 1);
  // Written over the old digits before the length is set, so a reader without the lock does not
  // find an emptied file: "9" becomes "10" in place.
  return ::pwrite(counter.get(), next.data(), next.size(), 0) ==
             static_cast<ssize_t>(next.size()) &&
         ::ftruncate(counter.get(), static_cast<off_t>(next.size())) == 0;
}

}  // namespace platform
