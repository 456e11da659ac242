#pragma once

#include <memory>
#include <string>

namespace platform {
class FileHandle;
}

// Where a connection may read files: below its document root, with links resolved.
class HTTPDocumentRoot {
 public:
  // Whether path is the directory or lies below it (by its text).
  static bool isInside(const std::string& path, const std::string& directory);
  // Opens the file at path for reading and keeps it only when the file that opened lies inside
  // realRoot (a path without links): whatever was checked before, a link put in its place
  // meanwhile cannot lead outside. Null otherwise, or when the open fails.
  static std::shared_ptr<platform::FileHandle> openInside(const std::string& path,
                                                          const std::string& realRoot);
};
