#pragma once

#include <string>

#include "platform/core/Clock.h"
#include "platform/core/FileHandle.h"

// Helpers shared by the files that implement VXTHTTPFetcher.
namespace vxt_http_fetcher {

inline void consoleLine(const std::string& line) {
  platform::FileHandle::standardError()->writeAll(line + "\n");
}

inline double uptime() {
  return platform::Clock::current().uptime();
}

}  // namespace vxt_http_fetcher
