#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/Control.h"

namespace platform {

enum class DatePickerMode { Time = 0, Date = 1, DateAndTime = 2, CountDownTimer = 3 };

class DatePickerClass : public ViewClass {
 public:
  static const DatePickerClass& shared();
  std::string_view name() const override { return "DatePicker"; }
  const ViewClass* superclass() const override { return &ControlClass::shared(); }
  bool drawsContent() const override { return true; }
};

// Wheels for a date (seconds since 1970) or a count-down duration. Programmatic changes send
// nothing; a wheel the user turned (spinTo…) settles within the limits on the minute interval
// and sends value-changed.
class DatePicker : public Control {
 public:
  static constexpr Size kSize{320, 216};

  const ViewClass& metadata() const override { return DatePickerClass::shared(); }

  DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(DatePickerMode mode);
  double date() const { return date_; }
  void setDate(double date, bool animated = false);
  std::optional<double> minimumDate() const { return minimumDate_; }
  void setMinimumDate(std::optional<double> date);
  std::optional<double> maximumDate() const { return maximumDate_; }
  void setMaximumDate(std::optional<double> date);
  std::int32_t minuteInterval() const { return minuteInterval_; }
  void setMinuteInterval(std::int32_t minutes);
  // Seconds, for the count-down mode.
  double countDownDuration() const { return countDownDuration_; }
  void setCountDownDuration(double seconds);

  // What the wheels do when the user turns them.
  void spinToDate(double date);
  void spinToCountDownDuration(double seconds);

  Size sizeThatFits(Size /*size*/) const override { return kSize; }
  Size intrinsicContentSize() const override { return kSize; }
  // Wheels for the mode, in the local time zone: month, day and year; hour and minute (24
  // hours); day, hour and minute; or hours and minutes of the count-down.
  void drawRect(const Rect& rect) override;

 private:
  double settled(double seconds) const;
  double clamped(double date) const;

  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  double date_ = 0;
  std::optional<double> minimumDate_;
  std::optional<double> maximumDate_;
  std::int32_t minuteInterval_ = 1;
  double countDownDuration_ = 0;
};

}  // namespace platform
