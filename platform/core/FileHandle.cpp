/*
 * Opens, inspects, reads and writes files through POSIX calls. Each handle carries a flag that
 * decides whether its destructor closes the descriptor. Failures come back as null, empty or false
 * with errno as the detail, and reads and writes interrupted by a signal are made again.
 */
#include "platform/core/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace platform {

std::shared_ptr<FileHandle> FileHandle::standardOutput() {
  static const auto handle = std::make_shared<FileHandle>(STDOUT_FILENO, false);
  return handle;
}

std::shared_ptr<FileHandle> FileHandle::standardError() {
  static const auto handle = std::make_shared<FileHandle>(STDERR_FILENO, false);
  return handle;
}

std::shared_ptr<FileHandle> FileHandle::openForAppending(const std::string& path, mode_t mode) {
  // O_APPEND puts each write at the current end of the file, also when another process has made it
  // longer meanwhile.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, mode);
  if (descriptor < 0) return nullptr;
  return std::make_shared<FileHandle>(descriptor, true);
}

std::shared_ptr<FileHandle> FileHandle::openForReading(const std::string& path, int* error) {
  // The code is copied in before file goes out of scope, so the close() in its destructor cannot
  // change the errno reported.
  const auto fail = [error](int code) {
    if (error) *error = code;
    return nullptr;
  };
  // Non-blocking until the kind is known: what opens may not be what was looked at by path.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return fail(errno);
  // The handle owns the descriptor from here on, so each refusal below also closes it.
  auto file = std::make_shared<FileHandle>(descriptor, true);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) return fail(errno);
  if (!S_ISREG(info.st_mode)) return fail(EINVAL);
  // Known to be a regular file now: only O_NONBLOCK is cleared, the other status flags stay.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno);
  return file;
}

std::optional<std::uint64_t> FileHandle::sizeOfFile(const std::string& path) {
  const auto status = statusOfFile(path, true);
  if (!status) return std::nullopt;
  return status->size;
}

std::optional<FileHandle::Status> FileHandle::statusOfFile(const std::string& path,
                                                           bool followLinks) {
  using std::filesystem::file_type;
  struct stat info {};
  if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
    return std::nullopt;
  Status status;
  // The symlink case needs lstat(), since stat() looks through links. Devices, FIFOs and sockets
  // all become unknown.
  status.type = S_ISREG(info.st_mode)   ? file_type::regular
                : S_ISDIR(info.st_mode) ? file_type::directory
                : S_ISLNK(info.st_mode) ? file_type::symlink
                                        : file_type::unknown;
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.device = info.st_dev;
  status.inode = info.st_ino;
  status.modifiedNanoseconds =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return status;
}

std::optional<std::string> FileHandle::openedPath() const {
  std::error_code error;
  // Linux shows each open descriptor as a link under /proc/self/fd, so reading that link names the
  // file without relying on the path it was opened by.
  const auto path =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor_), error);
  if (error) return std::nullopt;
  return path.string();
}

std::optional<std::size_t> FileHandle::readAt(std::span<std::uint8_t> buffer, std::uint64_t offset,
                                              int* error) const {
  ssize_t result;
  do {
    // pread() leaves the descriptor's own position alone, so reads at different offsets do not
    // disturb each other. A short count is passed on as it is; the caller must ask again for the
    // rest.
    result = ::pread(descriptor_, buffer.data(), buffer.size(), static_cast<off_t>(offset));
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    if (error) *error = errno;
    return std::nullopt;
  }
  return static_cast<std::size_t>(result);
}

FileHandle::FileHandle(int descriptor, bool ownsDescriptor)
    : descriptor_(descriptor), ownsDescriptor_(ownsDescriptor) {}

FileHandle::~FileHandle() {
  if (ownsDescriptor_) ::close(descriptor_);
}

bool FileHandle::writeAll(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Drops what was taken and goes on with the rest: 4 of 10 bytes written leaves 6. A later
    // failure therefore may leave the first part in the file.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace platform
