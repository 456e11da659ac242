#pragma once

#include <regex>
#include <string>

// Turns a device's raw text log into a self-contained HTML page: links become anchors and each
// line is coloured by its severity. Every text taken from the log is HTML-escaped.
class LogFormatter {
 public:
  enum Style : int { kDebug = 1, kInfo = 2, kWarning = 3, kError = 4, kFatal = 5, kOther = 6 };

  LogFormatter() = delete;

  // Slow: asserts that it runs off the main thread.
  static std::string formatKorvaneLogAsHTML(const std::string& log);
  static std::string formatKorvaneLogAsHTMLUnchecked(const std::string& log);
  // The log, escaped, in the page frame without line styling.
  static std::string formatGenericLogAsHTML(const std::string& log);
  static Style styleForLine(const std::string& line, const std::regex* prefixRegex);
};
