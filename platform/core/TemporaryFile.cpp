#include "platform/core/TemporaryFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "internal/PosixFileError.h"
#include "platform/core/ProcessInfo.h"

namespace platform {
namespace {

std::string systemTemporaryDirectory() {
  const auto fromEnvironment = ProcessInfo::environmentValue("TMPDIR");
  return fromEnvironment && !fromEnvironment->empty() ? *fromEnvironment : "/tmp";
}

// The process's private directory goes when the process exits, but only once no temporary file
// object is left: one that a static object or a running thread still holds keeps it until the
// last of them is gone. Only the process that made it removes it: a forked child that exits
// leaves its parent's directory alone.
struct PrivateDirectoryState {
  std::mutex mutex;
  std::optional<std::string> path;
  pid_t owner = 0;
  int openFiles = 0;
  bool exiting = false;

  // Never destroyed: temporary files released during exit still count themselves out here.
  static PrivateDirectoryState& shared() {
    static auto* state = new PrivateDirectoryState();
    return *state;
  }

  void removeWhenUnused() {  // mutex held
    if (!exiting || openFiles > 0 || !path || owner != ::getpid()) return;
    std::error_code ignored;
    std::filesystem::remove_all(*path, ignored);
    path.reset();
  }
};

}  // namespace

std::optional<std::string> TemporaryFile::privateDirectory() {
  auto& state = PrivateDirectoryState::shared();
  std::lock_guard lock(state.mutex);
  if (state.path) return state.path;
  std::string pattern = systemTemporaryDirectory() + "/kb_" +
                        std::to_string(ProcessInfo::processIdentifier()) + "_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return std::nullopt;  // mkdtemp makes it 0700
  state.path = std::string(buffer.data());
  state.owner = ::getpid();
  // Registered after the static objects made so far, so it runs before their destructors; a
  // directory made again during exit gets a handler of its own.
  state.exiting = false;
  std::atexit([] {
    auto& exited = PrivateDirectoryState::shared();
    std::lock_guard exitLock(exited.mutex);
    exited.exiting = true;
    exited.removeWhenUnused();
  });
  return state.path;
}

std::shared_ptr<TemporaryFile> TemporaryFile::create(const std::string& prefix,
                                                     std::optional<Error>* error) {
  const auto directory = privateDirectory();
  if (!directory) {
    if (error) *error = posixFileError(errno, "Cannot make the temporary directory");
    return nullptr;
  }
  std::string pattern = *directory + "/" + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int descriptor = ::mkstemp(buffer.data());  // O_EXCL, mode 0600
  if (descriptor < 0) {
    if (error) *error = posixFileError(errno, "Cannot make a temporary file");
    return nullptr;
  }
  ::fchmod(descriptor, S_IRUSR | S_IWUSR);
  return std::make_shared<TemporaryFile>(descriptor, std::string(buffer.data()));
}

TemporaryFile::TemporaryFile(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)) {
  auto& state = PrivateDirectoryState::shared();
  std::lock_guard lock(state.mutex);
  ++state.openFiles;
}

TemporaryFile::~TemporaryFile() {
  close();
  auto& state = PrivateDirectoryState::shared();
  std::lock_guard lock(state.mutex);
  --state.openFiles;
  state.removeWhenUnused();
}

std::optional<Error> TemporaryFile::write(std::span<const uint8_t> bytes) {
  if (descriptor_ < 0) return posixFileError(EBADF, "Cannot write " + path_);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return posixFileError(errno, "Cannot write " + path_);
    }
    done += static_cast<size_t>(wrote);
    offset_ += static_cast<uint64_t>(wrote);
  }
  return std::nullopt;
}

std::optional<Error> TemporaryFile::truncate() {
  if (descriptor_ < 0) return posixFileError(EBADF, "Cannot truncate " + path_);
  if (::ftruncate(descriptor_, 0) != 0 || ::lseek(descriptor_, 0, SEEK_SET) != 0)
    return posixFileError(errno, "Cannot truncate " + path_);
  offset_ = 0;
  return std::nullopt;
}

void TemporaryFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace platform
