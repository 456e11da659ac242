#include "App/Classes/UI/SettingsTimeFormat.h"

#include <charconv>

#include "App/Classes/UI/AppResources.h"
#include "App/Classes/UI/SetupScreenSupport.h"
#include "SDK/Framework/Classes/PLXLogger.h"

namespace {

constexpr long kLastBuildWithoutDefaultTimeFormat = 15338;

}  // namespace

std::optional<std::string> PLXLocalizedStringForTimeFormat(long timeFormat) {
  switch (timeFormat) {
    case 0:
      return AppLocalizedString("TIME_FORMAT_DEFAULT");
    case 1:
      return AppLocalizedString("TIME_FORMAT_12_HOUR");
    case 2:
      return AppLocalizedString("TIME_FORMAT_24_HOUR");
    default:
      PLXLogger::sharedInstance().logFromFunction("PLXLocalizedStringForTimeFormat",
                                                  "No string for time format %ld", timeFormat);
      return std::nullopt;
  }
}

bool DeviceSupportsTimeFormatSetting(const SetupPlixDevice& device) {
  const auto& text = device.buildVersion();
  if (!text) return false;
  // As an integer value of text: leading blanks and a plus sign are read over, the digits
  // end at the first other character, and no digits read as 0.
  const auto* begin = text->data();
  const auto* end = begin + text->size();
  while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
  if (begin != end && *begin == '+') ++begin;
  long build = 0;
  std::from_chars(begin, end, build);
  return build > kLastBuildWithoutDefaultTimeFormat;
}
