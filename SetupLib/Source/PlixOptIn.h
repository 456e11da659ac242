#pragma once

#include <string>

#include "platform/core/Json.h"

// The device's three opt-in flags.
class PlixOptIn {
 public:
  PlixOptIn(bool sendCrashReports, bool sendStatsReports, bool sendDeviceID);
  // Reads "crash", "stats" and "device_id"; anything but an object gives all three false.
  explicit PlixOptIn(const platform::Json& json);

  bool sendCrashReports() const { return sendCrashReports_; }
  bool sendStatsReports() const { return sendStatsReports_; }
  bool sendDeviceID() const { return sendDeviceID_; }

  // Always all three keys.
  platform::Json JSONObject() const;
  std::string description() const;

  bool operator==(const PlixOptIn&) const = default;

 private:
  bool sendCrashReports_ = false;
  bool sendStatsReports_ = false;
  bool sendDeviceID_ = false;
};
