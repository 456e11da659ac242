#include "toolbox/VXTLogBasicFormatter.h"

namespace {

constexpr std::string_view kWhitespace = " \t\n\r\v\f";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kWhitespace);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<std::string> VXTLogBasicFormatter::stringForFunc(
    const std::optional<std::string>& /*func*/, std::optional<std::string_view> format,
    std::optional<VXTLogArguments> args, VXTLoggerLevel /*level*/) const {
  if (!format || !args) return std::nullopt;
  return platform::formatv(*format, *args);
}

std::string VXTLogBasicFormatter::prettyNameForFunc(const std::optional<std::string>& func) const {
  const std::string_view name = func ? trimmed(*func) : std::string_view();
  if (name.empty()) return "(unknown)";
  if (name.starts_with("-[") || name.starts_with("+[") || name.ends_with(")"))
    return std::string(name);
  return platform::format("%@()", name);
}
