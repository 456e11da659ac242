/*
 * Appends bytes to a file through one owned descriptor: open makes the handle, write loops until
 * the kernel has taken the whole input, and offset and synchronize work on that same descriptor.
 */
#include "platform/core/AppendOnlyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::unique_ptr<AppendOnlyFile> AppendOnlyFile::open(const std::string& path, mode_t mode) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, mode));
  if (!fd.valid()) return nullptr;
  ::lseek(fd.get(), 0, SEEK_END);
  return std::make_unique<AppendOnlyFile>(std::move(fd));
}

bool AppendOnlyFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // If 3 of 10 bytes were taken, the next round offers the other 7; a later failure leaves those
    // 3 in the file.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

uint64_t AppendOnlyFile::offset() const {
  const off_t offset = ::lseek(fd_.get(), 0, SEEK_CUR);
  return offset < 0 ? 0 : static_cast<uint64_t>(offset);
}

void AppendOnlyFile::synchronize() const {
  ::fsync(fd_.get());
}

}  // namespace platform
