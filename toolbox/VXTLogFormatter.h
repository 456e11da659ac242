#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Format.h"
#include "toolbox/VXTLoggerLevel.h"

// The captured arguments of a printf-style log call.
using VXTLogArguments = std::span<const platform::FormatArg>;

// Turns a function name, a format and its arguments into one log line.
class VXTLogFormatter {
 public:
  virtual ~VXTLogFormatter() = default;
  virtual std::optional<std::string> stringForFunc(const std::optional<std::string>& func,
                                                   std::optional<std::string_view> format,
                                                   std::optional<VXTLogArguments> args,
                                                   VXTLoggerLevel level) const = 0;
};
