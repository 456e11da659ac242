#include "internal/HTTPDocumentRoot.h"

#include <filesystem>

#include "platform/core/FileHandle.h"

bool HTTPDocumentRoot::isInside(const std::string& path, const std::string& directory) {
  return path == directory || (path.size() > directory.size() && path.starts_with(directory) &&
                               (directory.ends_with('/') || path[directory.size()] == '/'));
}

std::shared_ptr<platform::FileHandle> HTTPDocumentRoot::openInside(const std::string& path,
                                                                   const std::string& realRoot) {
  auto file = platform::FileHandle::openForReading(path);
  if (!file) return nullptr;
  // The kernel's name for the descriptor is the path of the file actually opened, links
  // resolved.
  std::error_code error;
  const auto opened =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file->descriptor()), error);
  if (error || !isInside(opened.string(), realRoot)) return nullptr;
  return file;
}
