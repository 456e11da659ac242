/*
 * Turns a time format number into display text through a fixed set of string keys, so a caller has
 * to handle the empty result that a number without a key gives.
 */
#include "App/Classes/UI/TimeFormatText.h"

#include "App/Classes/UI/AppScreensResources.h"
#include "SetupLib/Source/PlixLogger.h"

std::optional<std::string> TimeFormatText(long timeFormat) {
  switch (timeFormat) {
    case 0:
      return AppScreensString("TIME_FORMAT_DEFAULT");
    case 1:
      return AppScreensString("TIME_FORMAT_12_HOUR");
    case 2:
      return AppScreensString("TIME_FORMAT_24_HOUR");
    default:
      PlixLogger::sharedInstance().logFromFunction("PLXLocalizedStringForTimeFormat",
                                                   "No string for time format %ld", timeFormat);
      return std::nullopt;
  }
}
