/*
 * Offers a terminal check and a gathered write that keeps going until everything is out or the
 * descriptor fails. The write works on its own iovec list, adjusted as bytes leave, so the
 * caller's pieces stay untouched.
 */
#include "platform/core/DescriptorOutput.h"

#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

bool writeGathered(int fd, std::span<const std::string_view> pieces) {
  std::vector<iovec> vectors;
  vectors.reserve(pieces.size());
  for (const auto piece : pieces) {
    if (!piece.empty()) vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  size_t first = 0;
  while (first < vectors.size()) {
    // writev refuses more than IOV_MAX entries, so a longer list goes out in several calls.
    const int count = static_cast<int>(std::min<size_t>(vectors.size() - first, IOV_MAX));
    const ssize_t written = ::writev(fd, vectors.data() + first, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write: skip what went out and continue with the rest.
    auto left = static_cast<size_t>(written);
    // With pieces of 5 and 10 bytes and 8 written, this passes the first and leaves 3, so the
    // second resumes at offset 3 with 7 bytes to go.
    while (first < vectors.size() && left >= vectors[first].iov_len)
      left -= vectors[first++].iov_len;
    if (left > 0) {
      vectors[first].iov_base = static_cast<char*>(vectors[first].iov_base) + left;
      vectors[first].iov_len -= left;
    }
  }
  return true;
}

}  // namespace platform
