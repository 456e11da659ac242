#pragma once

#include "ThirdParty/QueuedLogging/QLLog.h"

// Logging of the server's classes: context 80; each source file has a level mask (7 for the
// server, 3 for connections and responses) and messages outside it are not logged. Errors are
// logged synchronously, warnings and information asynchronously.
enum HTTPLogFlag : int32_t { kHTTPLogError = 1, kHTTPLogWarn = 2, kHTTPLogInfo = 4 };
inline constexpr int32_t kHTTPLogContext = 80;
inline constexpr int32_t kHTTPServerLogLevel = 7;
inline constexpr int32_t kHTTPConnectionLogLevel = 3;
// Name the connection's source files log under.
inline constexpr const char* kHTTPConnectionLogName = "HTTPConnection";

#define HTTP_LOG(level, flag, ...)                                                                 \
  do {                                                                                             \
    if ((level) & (flag))                                                                          \
      QLLog::log((flag) != kHTTPLogError, (level), (flag), kHTTPLogContext, __FILE__, __func__,    \
                 __LINE__, __VA_ARGS__);                                                           \
  } while (false)
