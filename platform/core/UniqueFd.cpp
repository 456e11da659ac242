/*
 * Closes the descriptor held before storing the new one, unless both are the same.
 */
#include "platform/core/UniqueFd.h"

#include <unistd.h>

namespace platform {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

}  // namespace platform
