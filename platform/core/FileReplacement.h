#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/core/Error.h"

namespace platform {

// Puts the file at source in place of destination in one step: destination then holds either
// its old content or all of source's, never a part or nothing. When the two lie on different
// file systems, source is first copied, and flushed to disk, into a new file beside
// destination. On success source is gone; on failure destination is as it was. Errors are of
// the POSIX error domain (TemporaryFile::kErrorDomain).
std::optional<Error> replaceFile(const std::string& source, const std::string& destination);

// Writes the bytes to a new file of this call's own beside path, readable and writable by this
// user only, flushes it to disk and renames it over path (flushing the directory too), so that
// path holds the old content or all of the new: with several writers at once, all of one
// writer's. The reason on failure.
std::optional<std::string> writeFileAtomically(const std::string& path,
                                               std::span<const std::uint8_t> bytes);

}  // namespace platform
