#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
  // Where a line's prefix ends; none when the line has no such prefix.
  using PrefixMatcher = std::optional<std::size_t> (*)(std::string_view line);
  // The device's line prefix "^\d\d-\d\d \d\d:\d\d:\d\d.\d\d\d +[0-9]+ +[0-9]+ +", matched in
  // one pass: lines come from the device and may be of any length.
  static std::optional<std::size_t> linePrefixLength(std::string_view line);
  static Style styleForLine(const std::string& line, PrefixMatcher prefix);
};
