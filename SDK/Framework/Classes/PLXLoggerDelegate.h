#pragma once

#include <string>

// Receives the SDK's log lines; installed by the host application.
class PLXLoggerDelegate {
 public:
  virtual ~PLXLoggerDelegate() = default;
  // function is the calling method's fully qualified name (UTF-8); message is the finished text.
  virtual void logFromFunction(const char* function, const std::string& message) = 0;
};
