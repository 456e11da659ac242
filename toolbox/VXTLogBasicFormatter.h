#pragma once

#include "toolbox/VXTLogFormatter.h"

// The message alone: the format applied to its arguments.
class VXTLogBasicFormatter : public VXTLogFormatter {
 public:
  // None when the format or the arguments are missing; the name and level are ignored.
  std::optional<std::string> stringForFunc(const std::optional<std::string>& func,
                                           std::optional<std::string_view> format,
                                           std::optional<VXTLogArguments> args,
                                           VXTLoggerLevel level) const override;

  // The name trimmed of white space; "(unknown)" when there is none; "()" appended unless it
  // is already a method name ("-[" or "+[") or ends with ")".
  std::string prettyNameForFunc(const std::optional<std::string>& func) const;
};
