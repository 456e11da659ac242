#include "platform/core/TemporaryFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

}  // namespace

std::optional<std::string> TemporaryFile::privateDirectory() {
  static std::mutex mutex;
  static std::optional<std::string> directory;
  std::lock_guard lock(mutex);
  if (directory) return directory;
  std::string pattern = systemTemporaryDirectory() + "/kb_" +
                        std::to_string(ProcessInfo::processIdentifier()) + "_XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return std::nullopt;  // mkdtemp makes it 0700
  directory = std::string(buffer.data());
  return directory;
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
    : descriptor_(descriptor), path_(std::move(path)) {}

TemporaryFile::~TemporaryFile() {
  close();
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
