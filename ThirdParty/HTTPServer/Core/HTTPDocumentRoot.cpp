#include "internal/HTTPDocumentRoot.h"

#include "platform/core/FileHandle.h"

bool HTTPDocumentRoot::isInside(const std::string& path, const std::string& directory) {
  return path == directory || (path.size() > directory.size() && path.starts_with(directory) &&
                               (directory.ends_with('/') || path[directory.size()] == '/'));
}

std::shared_ptr<platform::FileHandle> HTTPDocumentRoot::openInside(const std::string& path,
                                                                   const std::string& realRoot) {
  auto file = platform::FileHandle::openForReading(path);
  if (!file) return nullptr;
  const auto opened = file->openedPath();
  if (!opened || !isInside(*opened, realRoot)) return nullptr;
  return file;
}
