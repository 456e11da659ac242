/*
 * Gets a JSON array and turns each object in it into a PlixLocale.
 */
#include "SetupLib/Source/GetSupportedLocalesRequest.h"

#include "SetupLib/Source/SetupJsonLookup.h"

void GetSupportedLocalesRequest::execute() {
  performSetupGet("supported_locales", kTimeout);
}

long GetSupportedLocalesRequest::processResponse(int statusCode, const platform::Url&,
                                                 const platform::HttpHeaders&,
                                                 const std::optional<MimeData>& data) {
  platform::Json list;
  if (const long code = parseJSONReply(statusCode, data, list, ReplyShape::kArray)) return code;
  // Cleared only once the reply has proved to be an array, so a failed run keeps the earlier list
  // and a repeated one does not add to it.
  locales_.clear();
  for (const auto& element : list) {
    if (!element.is_object()) continue;
    // Neither string is checked, so an entry lacking one is still kept.
    locales_.emplace_back(setup_stringForKey(element, "locale"),
                          setup_stringForKey(element, "display_string"));
  }
  return 0;
}
