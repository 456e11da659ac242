#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/core/Error.h"

namespace platform {

// A file to write into and later move or delete, made with an unpredictable name (mkstemp) in
// a directory of this process that only its user may enter (0700); the file itself is 0600.
// The object owns the descriptor, not the file: destroying it closes but does not delete.
class TemporaryFile {
 public:
  static constexpr const char* kErrorDomain = "PosixErrorDomain";

  // A new empty file whose name begins with prefix; the system's error when it can't be made.
  static std::shared_ptr<TemporaryFile> create(const std::string& prefix,
                                               std::optional<Error>* error = nullptr);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }
  // Appends at the current offset; the error names the system's reason.
  std::optional<Error> write(std::span<const uint8_t> bytes);
  // Empties the file and moves the offset back to 0.
  std::optional<Error> truncate();
  uint64_t offset() const { return offset_; }
  bool isOpen() const { return descriptor_ >= 0; }
  void close();

  // The process's private directory, made on first use; empty when it cannot be made. It goes,
  // with what is left in it, when the process that made it exits and no temporary file object
  // remains.
  static std::optional<std::string> privateDirectory();

  TemporaryFile(int descriptor, std::string path);

 private:
  int descriptor_;
  std::string path_;
  uint64_t offset_ = 0;
};

}  // namespace platform
