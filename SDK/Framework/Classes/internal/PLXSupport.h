#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SDK/Framework/Classes/PLXLogger.h"
#include "platform/core/Clock.h"

// Helpers shared by the SDK's source files.
namespace plx_support {

// Logs through the shared logger, naming the calling function.
template <class... Args>
void logLine(const char* function, std::string_view format, const Args&... args) {
  PLXLogger::sharedInstance().logFromFunction(function, format, args...);
}

inline double now() {
  return platform::Clock::shared()->now();
}

// The strings separated by commas, for descriptions and logs; "(null)" when there are none.
inline std::string joined(const std::optional<std::vector<std::string>>& strings) {
  if (!strings) return "(null)";
  std::string text;
  for (const auto& string : *strings) text += (text.empty() ? "" : ",") + string;
  return text;
}

}  // namespace plx_support
