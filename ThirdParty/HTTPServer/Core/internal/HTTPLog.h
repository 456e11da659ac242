#pragma once

#include <source_location>

#include "ThirdParty/QueuedLogging/QLLog.h"

// Logging of the server's classes: context 80; each source file has a level mask (7 for the
// server, 3 for connections and responses) and messages outside it are not logged. Errors are
// logged synchronously, warnings and information asynchronously.
enum HTTPLogFlag : int32_t { kHTTPLogError = 1, kHTTPLogWarn = 2, kHTTPLogInfo = 4 };
inline constexpr int32_t kHTTPLogContext = 80;
inline constexpr int32_t kHTTPServerLogLevel = 7;
inline constexpr int32_t kHTTPConnectionLogLevel = 3;

template <class... Args>
struct HTTPLog {
  HTTPLog(int32_t level, int32_t flag, const char* format, const Args&... args,
          const std::source_location& location = std::source_location::current()) {
    if (!(level & flag)) return;
    QLLog::log(flag != kHTTPLogError, level, flag, kHTTPLogContext, location.file_name(),
               location.function_name(), static_cast<int32_t>(location.line()), format, args...);
  }
};
template <class... Args>
HTTPLog(int32_t, int32_t, const char*, const Args&...) -> HTTPLog<Args...>;
