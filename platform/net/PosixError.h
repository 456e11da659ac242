#pragma once

#include <optional>
#include <string>

#include "platform/core/Error.h"

namespace platform {

inline constexpr const char* kPosixErrorDomain = "PosixErrorDomain";

// An error of the POSIX domain: the errno value as code, the system's text for it as
// description and, when given, the failed step as failure reason.
Error posixError(int errorNumber, const std::optional<std::string>& reason = std::nullopt);

}  // namespace platform
