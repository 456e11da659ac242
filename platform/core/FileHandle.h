#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An open file descriptor for writing. Handles opened here own their descriptor and close it
// when destroyed; the standard-output and standard-error handles never close theirs.
class FileHandle {
 public:
  static std::shared_ptr<FileHandle> standardOutput();
  static std::shared_ptr<FileHandle> standardError();
  // Opens path write-only for appending, creating it with the permission bits mode when
  // missing; null when the open fails.
  static std::shared_ptr<FileHandle> openForAppending(const std::string& path, mode_t mode);

  FileHandle(int descriptor, bool ownsDescriptor);
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int descriptor() const { return descriptor_; }
  // Writes all bytes (retrying short writes); false when the descriptor refuses them.
  bool writeAll(std::string_view bytes) const;

 private:
  int descriptor_;
  bool ownsDescriptor_;
};

}  // namespace platform
