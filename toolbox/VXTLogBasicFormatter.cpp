/*
 * Builds a log message from its format and arguments alone, and separately tidies a function's
 * name for display.
 */
#include "toolbox/VXTLogBasicFormatter.h"

#include "platform/core/Text.h"

std::optional<std::string> VXTLogBasicFormatter::stringForFunc(
    const std::optional<std::string>& /*func*/, std::optional<std::string_view> format,
    std::optional<VXTLogArguments> args, VXTLoggerLevel /*level*/) const {
  if (!format || !args) return std::nullopt;
  return platform::formatv(*format, *args);
}

std::string VXTLogBasicFormatter::prettyNameForFunc(const std::optional<std::string>& func) const {
  const std::string_view name = func ? platform::trimmedAsciiWhitespace(*func) : std::string_view();
  if (name.empty()) return "(unknown)";
  // "-[A b]" and "run(int)" stay as they are, while " run " becomes "run()".
  if (name.starts_with("-[") || name.starts_with("+[") || name.ends_with(")"))
    return std::string(name);
  return platform::format("%@()", name);
}
