#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/DateFormatter.h"
#include "toolbox/VXTLogBasicFormatter.h"

// Lines of the form "<date> <process>[<pid>/<thread>] [lvl=<level>] <function> <message>".
class VXTLogStandardFormatter : public VXTLogBasicFormatter {
 public:
  // Null when the date formatter or the process name can't be had.
  static std::shared_ptr<VXTLogStandardFormatter> create();

  VXTLogStandardFormatter(std::unique_ptr<platform::DateFormatter> dateFormatter, std::string pname,
                          int32_t pid);

  // Always a line; a missing message prints as "(null)".
  std::optional<std::string> stringForFunc(const std::optional<std::string>& func,
                                           std::optional<std::string_view> format,
                                           std::optional<VXTLogArguments> args,
                                           VXTLoggerLevel level) const override;

 private:
  const std::unique_ptr<platform::DateFormatter> dateFormatter_;
  const std::string pname_;
  const int32_t pid_;
};
