/*
 * Judges a line by its level alone: debug is refused, info depends on a switch looked up afresh
 * for each info line, and other values pass, 0 included.
 */
#include "toolbox/VXTLogLevelFilter.h"

#include <cctype>
#include <string_view>

#include "platform/core/ProcessInfo.h"
#include "platform/core/Text.h"
#include "platform/core/UserDefaults.h"

namespace {

constexpr const char* kVerboseLoggingKey = "VXTVerboseLogging";

// "Y…" or "T…" in any case, or a decimal integer (optional sign, read up to the first
// non-digit) that is not zero.
bool isTrueText(std::string_view text) {
  if (text.empty()) return false;
  // std::toupper needs a value in unsigned char range, so a negative char is converted first.
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  if (first == 'Y' || first == 'T') return true;
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // For "-012" the sign is gone, the 0 is passed over and the 1 answers true; "0x1" stops at the
    // x and is false.
    if (c != '0') return true;
  }
  return false;
}

bool isVerboseLoggingOn() {
  if (const auto value = platform::ProcessInfo::environmentValue(kVerboseLoggingKey))
    return isTrueText(platform::trimmedAsciiWhitespace(*value));
  return platform::UserDefaults::standard()->boolForKey(kVerboseLoggingKey);
}

}  // namespace

bool VXTLogLevelFilter::filterAllowsMessage(const std::string& /*message*/,
                                            VXTLoggerLevel level) const {
  if (level == kVXTLoggerLevelDebug) return false;
  if (level == kVXTLoggerLevelInfo) return isVerboseLoggingOn();
  return true;
}
