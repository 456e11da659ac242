#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/UniqueFd.h"

namespace platform {

// A file open for writing at its end (made with the permission bits mode when missing). Every
// write goes to the end, also when another writer appended meanwhile.
class AppendOnlyFile {
 public:
  // Null when the file can't be opened.
  static std::unique_ptr<AppendOnlyFile> open(const std::string& path, mode_t mode);
  explicit AppendOnlyFile(UniqueFd fd) : fd_(std::move(fd)) {}

  // Writes all bytes (retrying short writes); false when the file refuses them.
  bool write(std::string_view bytes);
  // Where the next write lands: the file's length as this handle last saw it.
  uint64_t offset() const;
  // Pushes what was written to the storage device.
  void synchronize() const;

 private:
  UniqueFd fd_;
};

}  // namespace platform
