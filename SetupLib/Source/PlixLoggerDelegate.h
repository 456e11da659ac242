#pragma once

#include <string>

// Receives the set-up library's log lines; installed by the host application.
class PlixLoggerDelegate {
 public:
  virtual ~PlixLoggerDelegate() = default;
  // function is the calling function's name (UTF-8); message is the finished text.
  virtual void logFromFunction(const char* function, const std::string& message) = 0;
};
