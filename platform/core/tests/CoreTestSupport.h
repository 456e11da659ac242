#pragma once

namespace platform::coretest {

// How long a test waits for the worker pool's real threads before it fails.
inline constexpr double kRealTimeout = 5;

}  // namespace platform::coretest
