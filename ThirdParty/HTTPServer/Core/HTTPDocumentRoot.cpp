/*
 * Tests paths against a directory and opens a file only if it lies inside.
 */
#include "internal/HTTPDocumentRoot.h"

#include "platform/core/FileHandle.h"

bool HTTPDocumentRoot::isInside(const std::string& path, const std::string& directory) {
  // A bare prefix is not enough: "/www" must not match "/wwwold/a". A directory ending in a slash
  // already brings the separator.
  return path == directory || (path.size() > directory.size() && path.starts_with(directory) &&
                               (directory.ends_with('/') || path[directory.size()] == '/'));
}

std::optional<uint64_t> HTTPDocumentRoot::regularFileLength(const std::string& path) {
  const auto status = platform::FileHandle::statusOfFile(path, true);
  if (!status || status->type != std::filesystem::file_type::regular) return std::nullopt;
  return status->size;
}

std::shared_ptr<platform::FileHandle> HTTPDocumentRoot::openInside(const std::string& path,
                                                                   const std::string& realRoot) {
  auto file = platform::FileHandle::openForReading(path);
  if (!file) return nullptr;
  // Judges the file actually opened, not the requested path, which may lead elsewhere through
  // links.
  const auto opened = file->openedPath();
  if (!opened || !isInside(*opened, realRoot)) return nullptr;
  return file;
}
