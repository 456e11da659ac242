#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Format.h"
#include "toolbox/VXTLogFilter.h"
#include "toolbox/VXTLogFormatter.h"
#include "toolbox/VXTLogWriter.h"

// A levelled logger made of a formatter, a filter and a writer. A logger is itself a writer,
// so loggers chain. Logging never fails towards its caller. Safe to use from any thread.
class VXTLogger : public VXTLogWriter {
 public:
  // The process-wide logger, made from standardLogger() on first use.
  static std::shared_ptr<VXTLogger> sharedLogger();
  static void setSharedLogger(std::shared_ptr<VXTLogger> logger);

  // Standard formatter and level filter, writing to standard output.
  static std::shared_ptr<VXTLogger> standardLogger();
  static std::shared_ptr<VXTLogger> standardLoggerWithStderr();
  // Info and below to standard output, error and assert to standard error.
  static std::shared_ptr<VXTLogger> standardLoggerWithStdoutAndStderr();
  // Appending to path (created with mode 0644); null when the path is missing or can't be
  // opened.
  static std::shared_ptr<VXTLogger> standardLoggerWithPath(const std::optional<std::string>& path);
  static std::shared_ptr<VXTLogger> loggerWithWriter(std::shared_ptr<VXTLogWriter> writer,
                                                     std::shared_ptr<VXTLogFormatter> formatter,
                                                     std::shared_ptr<VXTLogFilter> filter);
  static std::shared_ptr<VXTLogger> logger();

  // Missing pieces are replaced as the setters do.
  VXTLogger(std::shared_ptr<VXTLogWriter> writer, std::shared_ptr<VXTLogFormatter> formatter,
            std::shared_ptr<VXTLogFilter> filter);
  VXTLogger();

  std::shared_ptr<VXTLogWriter> writer() const;
  std::shared_ptr<VXTLogFormatter> formatter() const;
  std::shared_ptr<VXTLogFilter> filter() const;
  // A missing writer becomes the standard-output writer, a missing formatter a basic formatter
  // and a missing filter a no-filter, so a logger never holds an empty piece.
  void setWriter(std::shared_ptr<VXTLogWriter> writer);
  void setFormatter(std::shared_ptr<VXTLogFormatter> formatter);
  void setFilter(std::shared_ptr<VXTLogFilter> filter);

  template <class... Args>
  void logDebug(std::string_view format, const Args&... args) {
    log(nullptr, format, kVXTLoggerLevelDebug, args...);
  }
  template <class... Args>
  void logInfo(std::string_view format, const Args&... args) {
    log(nullptr, format, kVXTLoggerLevelInfo, args...);
  }
  template <class... Args>
  void logError(std::string_view format, const Args&... args) {
    log(nullptr, format, kVXTLoggerLevelError, args...);
  }
  template <class... Args>
  void logAssert(std::string_view format, const Args&... args) {
    log(nullptr, format, kVXTLoggerLevelAssert, args...);
  }

  // func is the calling function's name (UTF-8), or null.
  template <class... Args>
  void logFuncDebug(const char* func, std::string_view format, const Args&... args) {
    log(func, format, kVXTLoggerLevelDebug, args...);
  }
  template <class... Args>
  void logFuncInfo(const char* func, std::string_view format, const Args&... args) {
    log(func, format, kVXTLoggerLevelInfo, args...);
  }
  template <class... Args>
  void logFuncError(const char* func, std::string_view format, const Args&... args) {
    log(func, format, kVXTLoggerLevelError, args...);
  }
  template <class... Args>
  void logFuncAssert(const char* func, std::string_view format, const Args&... args) {
    log(func, format, kVXTLoggerLevelAssert, args...);
  }

  // The one path of every log operation: format, filter, write.
  void logInternalFunc(const char* func, std::optional<std::string_view> format,
                       std::optional<VXTLogArguments> args, VXTLoggerLevel level);

  // Logs the line again at its level (1 to 4; others are dropped) with the format "%@".
  void logMessage(const std::string& message, VXTLoggerLevel level) override;

 private:
  template <class... Args>
  void log(const char* func, std::string_view format, VXTLoggerLevel level, const Args&... args) {
    try {
      const std::array<platform::FormatArg, sizeof...(Args)> captured{platform::FormatArg(args)...};
      logInternalFunc(func, format, VXTLogArguments(captured), level);
    } catch (...) {
      // An argument that fails to describe itself loses the message, as any logging fault does.
    }
  }

  mutable std::mutex mutex_;
  std::shared_ptr<VXTLogWriter> writer_;
  std::shared_ptr<VXTLogFormatter> formatter_;
  std::shared_ptr<VXTLogFilter> filter_;
};
