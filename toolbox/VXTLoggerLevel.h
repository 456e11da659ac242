#pragma once

// Log levels are small integers. 0 is a valid level for the filters but no log operation
// produces it.
using VXTLoggerLevel = int;

inline constexpr VXTLoggerLevel kVXTLoggerLevelDebug = 1;
inline constexpr VXTLoggerLevel kVXTLoggerLevelInfo = 2;
inline constexpr VXTLoggerLevel kVXTLoggerLevelError = 3;
inline constexpr VXTLoggerLevel kVXTLoggerLevelAssert = 4;
