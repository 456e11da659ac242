#include "platform/core/FileReplacement.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "internal/PosixFileError.h"
#include "platform/core/FileHandle.h"
#include "platform/core/TemporaryFile.h"
#include "platform/core/UniqueFd.h"

namespace platform {
namespace {

// Whether every byte of input went to output; errno tells why not.
bool copyAll(int input, int output) {
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(input, buffer.data(), buffer.size());
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t wrote = ::write(output, buffer.data() + done, static_cast<size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return false;
      done += wrote;
    }
  }
}

// Another file system: the copy is made complete and durable beside destination first, so that
// the final rename is again a single step.
std::optional<Error> copyReplacing(const std::string& source, const std::string& destination) {
  const UniqueFd input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!input.valid()) return posixFileError(errno, "Cannot read " + source);
  std::string staged = destination + ".XXXXXX";
  UniqueFd output(::mkostemp(staged.data(), O_CLOEXEC));  // mode 0600, as source's
  if (!output.valid()) return posixFileError(errno, "Cannot create a file beside " + destination);
  std::optional<Error> failure;
  if (!copyAll(input.get(), output.get()))
    failure = posixFileError(errno, "Cannot copy " + source);
  else if (::fsync(output.get()) != 0)
    failure = posixFileError(errno, "Cannot flush " + staged);
  output.reset();
  if (!failure && ::rename(staged.c_str(), destination.c_str()) != 0)
    failure = posixFileError(errno, "Cannot replace " + destination);
  if (failure) {
    ::unlink(staged.c_str());
    return failure;
  }
  ::unlink(source.c_str());
  return std::nullopt;
}

// The rename itself is durable only once the directory holding the name is flushed.
void syncDirectoryOf(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  const UniqueFd directory(
      ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.valid()) ::fsync(directory.get());
}

}  // namespace

std::optional<Error> replaceFile(const std::string& source, const std::string& destination) {
  if (::rename(source.c_str(), destination.c_str()) == 0) return std::nullopt;
  if (errno != EXDEV) return posixFileError(errno, "Cannot move " + source + " to " + destination);
  return copyReplacing(source, destination);
}

std::optional<std::string> writeFileAtomically(const std::string& path,
                                               std::span<const std::uint8_t> bytes) {
  // A name of its own for each write (O_EXCL, mode 0600): two writers of one path never share
  // a file, so the path ends with one writer's bytes, all of them.
  std::string staged = path + ".XXXXXX";
  UniqueFd output(::mkostemp(staged.data(), O_CLOEXEC));
  if (!output.valid()) return "cannot create a file beside " + path + ": " + std::strerror(errno);
  const FileHandle file(output.get(), false);
  std::optional<std::string> failure;
  if (!file.writeAll(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    failure = "cannot write " + staged + ": " + std::strerror(errno);
  else if (::fsync(output.get()) != 0)
    failure = "cannot flush " + staged + ": " + std::strerror(errno);
  output.reset();
  if (!failure && ::rename(staged.c_str(), path.c_str()) != 0)
    failure = "cannot replace " + path + ": " + std::strerror(errno);
  if (failure) {
    ::unlink(staged.c_str());
    return failure;
  }
  syncDirectoryOf(path);
  return std::nullopt;
}

}  // namespace platform
