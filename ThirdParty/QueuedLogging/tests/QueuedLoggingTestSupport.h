#pragma once

namespace logtest {

// How long a test waits for the logging queue's real threads before it fails.
inline constexpr double kRealTimeout = 10;

}  // namespace logtest
