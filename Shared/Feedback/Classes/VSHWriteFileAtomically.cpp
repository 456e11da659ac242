/*
 * Replaces a file's content in one step by writing a neighbouring file first and renaming it over
 * the target.
 */
#include "Shared/Feedback/Classes/VSHWriteFileAtomically.h"

#include <string_view>
#include <system_error>

#include "platform/core/FileHandle.h"

std::optional<std::string> VSHWriteFileAtomically(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes) {
  namespace fs = std::filesystem;
  const fs::path partial = path.string() + ".partial";
  std::error_code error;
  // A leftover of an interrupted write must go first, since opening for appending would put the
  // new bytes after the old ones.
  fs::remove(partial, error);
  bool written = false;
  if (const auto file = platform::FileHandle::openForAppending(partial.string(), 0600))
    written =
        file->writeAll(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (written) fs::rename(partial, path, error);
  if (written && !error) return std::nullopt;
  // The reason is built before the clean-up below, which overwrites error.
  const std::string reason = written ? error.message() : "cannot write " + partial.string();
  fs::remove(partial, error);
  return reason;
}
