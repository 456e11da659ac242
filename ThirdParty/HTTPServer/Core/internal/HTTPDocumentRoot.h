#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class FileHandle;
}

// Where a connection may read files: below its document root, with links resolved.
class HTTPDocumentRoot {
 public:
  // Whether path is the directory or lies below it (by its text).
  static bool isInside(const std::string& path, const std::string& directory);
  // The length of the regular file at path (links followed); none for any other kind of file,
  // which is never served, or when it cannot be looked at.
  static std::optional<uint64_t> regularFileLength(const std::string& path);
  // Opens the regular file at path for reading, without waiting on what opens, and keeps it only
  // when the file that opened lies inside realRoot (a path without links): whatever was checked
  // before, a link or a FIFO put in its place meanwhile cannot lead outside or hold the
  // connection's thread. Null otherwise, or when the open fails.
  static std::shared_ptr<platform::FileHandle> openInside(const std::string& path,
                                                          const std::string& realRoot);
};
