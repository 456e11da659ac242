#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// An open file descriptor. Handles opened here own their descriptor and close it
// when destroyed; the standard-output and standard-error handles never close theirs.
class FileHandle {
 public:
  static std::shared_ptr<FileHandle> standardOutput();
  static std::shared_ptr<FileHandle> standardError();
  // Opens path write-only for appending, creating it with the permission bits mode when
  // missing; null when the open fails.
  static std::shared_ptr<FileHandle> openForAppending(const std::string& path, mode_t mode);
  // Opens an existing regular file read-only. Never waits on the open (a FIFO without a writer
  // would) and never takes a terminal as controlling one: anything but a regular file is refused.
  // Null when the open fails, with errno in *error (EINVAL for a file that is not regular).
  static std::shared_ptr<FileHandle> openForReading(const std::string& path, int* error = nullptr);
  // The size of the file at path; empty when it cannot be read.
  static std::optional<std::uint64_t> sizeOfFile(const std::string& path);

  // What one look at a file tells: its kind, size and identity. Two equal statuses mean the
  // same, unchanged file (as far as its modification time shows).
  struct Status {
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const Status&) const = default;
  };
  // The status of the file at path, or of the link itself when path names a symbolic link
  // and followLinks is false; empty when there is no such file or it cannot be looked at.
  static std::optional<Status> statusOfFile(const std::string& path, bool followLinks);

  FileHandle(int descriptor, bool ownsDescriptor);
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int descriptor() const { return descriptor_; }
  // The path of the file the descriptor refers to, links resolved, as the system names it now;
  // empty when it cannot tell.
  std::optional<std::string> openedPath() const;
  // Writes all bytes (retrying short writes); false when the descriptor refuses them.
  bool writeAll(std::string_view bytes) const;
  // Reads into buffer from offset: the count read (0 at the end of the file), or empty with
  // errno in *error.
  std::optional<std::size_t> readAt(std::span<std::uint8_t> buffer, std::uint64_t offset,
                                    int* error = nullptr) const;

 private:
  int descriptor_;
  bool ownsDescriptor_;
};

}  // namespace platform
