/*
 * Converts the three opt-in flags to and from JSON and to a line of text. Reading and writing use
 * the same keys, so a written object reads back equal.
 */
#include "SetupLib/Source/PlixOptIn.h"

#include "SetupLib/Source/SetupJsonLookup.h"
#include "platform/core/Format.h"

PlixOptIn::PlixOptIn(bool sendCrashReports, bool sendStatsReports, bool sendDeviceID)
    : sendCrashReports_(sendCrashReports),
      sendStatsReports_(sendStatsReports),
      sendDeviceID_(sendDeviceID) {}

// Delegates to the flag constructor, so the key order here must follow its parameters: crash,
// stats, device id.
PlixOptIn::PlixOptIn(const platform::Json& json)
    : PlixOptIn(setup_boolForKey(json, "crash"), setup_boolForKey(json, "stats"),
                setup_boolForKey(json, "device_id")) {}

platform::Json PlixOptIn::JSONObject() const {
  return platform::Json{
      {"crash", sendCrashReports_}, {"stats", sendStatsReports_}, {"device_id", sendDeviceID_}};
}

std::string PlixOptIn::description() const {
  return platform::format("OptInCrash: %d, OptInStats: %d, OptInDeviceID: %d, ",
                          sendCrashReports_ ? 1 : 0, sendStatsReports_ ? 1 : 0,
                          sendDeviceID_ ? 1 : 0);
}
