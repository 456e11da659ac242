#pragma once

#include <optional>
#include <string>

namespace platform {

// A time zone by name ("Europe/Berlin"), from ICU's zone data.
class TimeZone {
 public:
  explicit TimeZone(std::string name);

  // The zone the system is set to (TZ, else the host's setting), read anew on each call.
  static TimeZone system();

  const std::string& name() const { return name_; }
  // Seconds east of GMT at the shared clock's now, daylight saving included; 0 for an unknown
  // zone.
  long secondsFromGMT() const;
  long secondsFromGMT(double date) const;
  // The first change of daylight-saving time after the date (seconds since 1970); none for a
  // zone without one.
  std::optional<double> nextDaylightSavingTimeTransition(double after) const;

 private:
  std::string name_;
};

}  // namespace platform
