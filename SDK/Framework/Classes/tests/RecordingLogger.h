/*
 * Test double that appends each message it is handed to a public list, which a test then searches
 * by whole line or by prefix.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "SDK/Framework/Classes/PLXLoggerDelegate.h"

// Keeps every line the SDK logs.
class RecordingLogger : public PLXLoggerDelegate {
 public:
  // The first argument is dropped, so searches see the message text alone.
  void logFromFunction(const char*, const std::string& message) override {
    lines.push_back(message);
  }
  bool contains(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool containsLineStartingWith(const std::string& prefix) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
  }
  std::vector<std::string> lines;
};
