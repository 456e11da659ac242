/*
 * Reads file times with statx() and turns them into seconds as a double: 5 s and 500000000 ns give
 * 5.5.
 */
#include "platform/core/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

double seconds(const statx_timestamp& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

}  // namespace

std::optional<double> FileTimes::birthTime(const std::string& path) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &status) != 0) return std::nullopt;
  // The call can succeed without supplying a birth time; the mask tells. Unchecked, the zeroed
  // field would pass for the start of 1970.
  if ((status.stx_mask & STATX_BTIME) == 0) return std::nullopt;
  return seconds(status.stx_btime);
}

std::optional<double> FileTimes::modificationTime(const std::string& path) {
  struct statx status {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME, &status) != 0) return std::nullopt;
  return seconds(status.stx_mtime);
}

}  // namespace platform
