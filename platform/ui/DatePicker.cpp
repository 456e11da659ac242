#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <cmath>

namespace platform {

const DatePickerClass& DatePickerClass::shared() {
  static const DatePickerClass metadata;
  return metadata;
}

void DatePicker::setDate(double date, bool /*animated*/) {
  date_ = clamped(date);
  setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<double> date) {
  minimumDate_ = date;
  setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<double> date) {
  maximumDate_ = date;
  setDate(date_);
}

void DatePicker::setMinuteInterval(std::int32_t minutes) {
  // Intervals that do not divide an hour are ignored, as the wheels could not show them.
  if (minutes >= 1 && minutes <= 30 && 60 % minutes == 0) minuteInterval_ = minutes;
}

void DatePicker::setCountDownDuration(double seconds) {
  countDownDuration_ = std::clamp(seconds, 0.0, 86399.0);
  setNeedsDisplay();
}

double DatePicker::settled(double seconds) const {
  const double step = 60.0 * minuteInterval_;
  return std::floor(seconds / step) * step;
}

double DatePicker::clamped(double date) const {
  if (minimumDate_) date = std::max(date, *minimumDate_);
  if (maximumDate_) date = std::min(date, *maximumDate_);
  return date;
}

void DatePicker::spinToDate(double date) {
  const double value = clamped(settled(date));
  if (value == date_) return;
  date_ = value;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged);
}

void DatePicker::spinToCountDownDuration(double seconds) {
  // The wheels do not stop at zero: the shortest count-down is one interval.
  const double value = std::clamp(settled(seconds), 60.0 * minuteInterval_, 86399.0);
  if (value == countDownDuration_) return;
  countDownDuration_ = value;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged);
}

}  // namespace platform
