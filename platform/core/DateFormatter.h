#pragma once

#include <memory>
#include <string>

namespace platform {

// Formats dates (seconds since 1970) in the current time zone and locale. Formatting is
// serialised on the formatter, so one formatter may be shared between threads.
class DateFormatter {
 public:
  // A formatter for a fixed pattern such as "yyyy-MM-dd HH:mm:ss.SSS"; null when the pattern
  // can't be used.
  static std::unique_ptr<DateFormatter> withPattern(const std::string& pattern);
  // A formatter with the locale's short time style and no date; null when the locale has none.
  static std::unique_ptr<DateFormatter> shortTimeStyle();
  // The locale's short date style, short time style or both; null for neither.
  static std::unique_ptr<DateFormatter> shortStyles(bool date, bool time);

  // Made by the factories above only (Impl is private to the implementation).
  struct Impl;
  explicit DateFormatter(std::unique_ptr<Impl> impl);
  ~DateFormatter();
  DateFormatter(const DateFormatter&) = delete;
  DateFormatter& operator=(const DateFormatter&) = delete;

  std::string stringFromDate(double secondsSince1970) const;
  std::string amSymbol() const;
  std::string pmSymbol() const;

 private:
  std::unique_ptr<Impl> impl_;
};

// A date as the platform describes it, in UTC whatever the time zone: "2014-05-13 16:53:20 +0000".
std::string utcDateDescription(double secondsSince1970);

}  // namespace platform
