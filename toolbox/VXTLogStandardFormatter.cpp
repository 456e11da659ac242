#include "toolbox/VXTLogStandardFormatter.h"

#include "platform/core/Clock.h"
#include "platform/core/ProcessInfo.h"

std::shared_ptr<VXTLogStandardFormatter> VXTLogStandardFormatter::create() {
  auto dateFormatter = platform::DateFormatter::withPattern("yyyy-MM-dd HH:mm:ss.SSS");
  const auto pname = platform::ProcessInfo::processName();
  if (!dateFormatter || !pname) return nullptr;
  return std::make_shared<VXTLogStandardFormatter>(std::move(dateFormatter), *pname,
                                                   platform::ProcessInfo::processIdentifier());
}

VXTLogStandardFormatter::VXTLogStandardFormatter(
    std::unique_ptr<platform::DateFormatter> dateFormatter, std::string pname, int32_t pid)
    : dateFormatter_(std::move(dateFormatter)), pname_(std::move(pname)), pid_(pid) {}

std::optional<std::string> VXTLogStandardFormatter::stringForFunc(
    const std::optional<std::string>& func, std::optional<std::string_view> format,
    std::optional<VXTLogArguments> args, VXTLoggerLevel level) const {
  // The date formatter serialises its own use, so lines may be formatted on any thread.
  const std::string date = dateFormatter_->stringFromDate(platform::Clock::shared()->now());
  const auto thread = reinterpret_cast<const void*>(platform::ProcessInfo::currentThreadHandle());
  return platform::format("%@ %@[%d/%p] [lvl=%d] %@ %@", date, pname_, pid_, thread, level,
                          prettyNameForFunc(func),
                          VXTLogBasicFormatter::stringForFunc(func, format, args, level));
}
