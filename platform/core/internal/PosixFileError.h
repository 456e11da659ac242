#pragma once

#include <cstring>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/TemporaryFile.h"

namespace platform {

// A failed file call as an error of the POSIX domain, with what was being done.
inline Error posixFileError(int number, const std::string& what) {
  return Error::make(TemporaryFile::kErrorDomain, number, what + ": " + std::strerror(number));
}

}  // namespace platform
