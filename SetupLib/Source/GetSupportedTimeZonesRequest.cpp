/*
 * Gets a JSON array, turns each object in it into a PlixTimeZone and sorts the result for display.
 */
#include "SetupLib/Source/GetSupportedTimeZonesRequest.h"

#include <algorithm>

#include "SetupLib/Source/SetupJsonLookup.h"

void GetSupportedTimeZonesRequest::execute() {
  performSetupGet("supported_timezones", kTimeout);
}

long GetSupportedTimeZonesRequest::processResponse(int statusCode, const platform::Url&,
                                                   const platform::HttpHeaders&,
                                                   const std::optional<MimeData>& data) {
  platform::Json list;
  if (const long code = parseJSONReply(statusCode, data, list, ReplyShape::kArray)) return code;
  // Comes after the reply check, so a failed run keeps the earlier list.
  timeZones_.clear();
  for (const auto& element : list) {
    if (!element.is_object()) continue;
    // No field is checked here; an object lacking some of them still gives an entry.
    timeZones_.emplace_back(setup_stringForKey(element, "timezone"),
                            setup_stringForKey(element, "display_string"),
                            setup_integerForKey(element, "offset"));
  }
  // Byte-wise comparison; a zone without a display name sorts first.
  std::stable_sort(timeZones_.begin(), timeZones_.end(),
                   [](const PlixTimeZone& a, const PlixTimeZone& b) {
                     // "Zurich" comes before "berlin", as 'Z' is 90 and 'b' is 98. Zones with
                     // equal names keep their reply order, since the sort is stable.
                     return a.displayName() < b.displayName();
                   });
  return 0;
}
