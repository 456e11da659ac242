#pragma once

#include <sys/types.h>

// Permissions of the log files, both when the manager creates one and when the logger opens it.
inline constexpr mode_t kQLLogFileMode = 0600;
