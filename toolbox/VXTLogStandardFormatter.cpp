#include "toolbox/VXTLogStandardFormatter.h"

#include <charconv>
#include <string_view>

#include "platform/core/Clock.h"
#include "platform/core/ProcessInfo.h"

namespace {

template <class Integer>
void appendNumber(std::string& out, Integer value, int base = 10) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value, base).ptr);
}

}  // namespace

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
  std::string line = dateFormatter_->stringFromDate(platform::Clock::current().now());
  const std::string name = prettyNameForFunc(func);
  const auto message = VXTLogBasicFormatter::stringForFunc(func, format, args, level);
  // "<date> <process>[<pid>/<thread>] [lvl=<level>] <function> <message>", written piece by
  // piece: this runs for every line logged.
  line.reserve(line.size() + pname_.size() + name.size() + (message ? message->size() : 6) + 64);
  line += ' ';
  line += pname_;
  line += '[';
  appendNumber(line, pid_);
  line += "/0x";
  appendNumber(line, platform::ProcessInfo::currentThreadHandle(), 16);
  line += "] [lvl=";
  appendNumber(line, static_cast<int>(level));
  line += "] ";
  line += name;
  line += ' ';
  // As "%@" printed it: a missing message as "(null)", a text up to its first NUL.
  line += message ? std::string_view(*message).substr(0, message->find('\0')) : "(null)";
  return line;
}
