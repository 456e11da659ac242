#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXLoggerDelegate.h"

// Keeps every line the SDK logs.
class RecordingLogger : public PLXLoggerDelegate {
 public:
  void logFromFunction(const char*, const std::string& message) override {
    lines.push_back(message);
  }
  bool contains(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> lines;
};
