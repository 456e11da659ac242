/*
 * Draws the wheels for the picker's mode and keeps its date and count-down duration within their
 * limits. Drawing works out every row from the stored value and an offset from the middle row, so
 * the wheels hold no state of their own. The setters clamp and redraw; the spin methods first
 * round down to the minute interval, then clamp, and send value-changed only when the result
 * differs.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "internal/ControlDrawing.h"
#include "platform/core/DateFormatter.h"
#include "platform/gfx/GraphicsContextStack.h"

namespace platform {

namespace {

constexpr double kDay = 86400;
constexpr double kFirstOf2001 = 978307200;  // a year to take month names from

std::string formatted(const char* pattern, double date) {
  const auto formatter = DateFormatter::withPattern(pattern);
  return formatter ? formatter->stringFromDate(date) : std::string();
}

// Reads one numeric field of the date by formatting and parsing it, so the pattern must yield a
// number. Without a formatter the result is 0.
int component(const char* pattern, double date) {
  const std::string text = formatted(pattern, date);
  return text.empty() ? 0 : std::stoi(text);
}

// The remainder of a negative value is negative in C++, hence the added count: for -1 of 12, -1 +
// 12 = 11.
int wrapped(int value, int count) {
  return ((value % count) + count) % count;
}

std::string twoDigits(int value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

// A wheel whose row at each offset comes from label(offset); empty labels leave no row.
template <class Label>
PickerWheel wheel(float weight, Label label) {
  PickerWheel result;
  result.weight = weight;
  // Offset 0, the current value, lands in the middle with the same number of rows on either side.
  for (int offset = -PickerWheel::kRowsEachSide; offset <= PickerWheel::kRowsEachSide; ++offset) {
    auto text = label(offset);
    if (text.empty()) {
      // The blank entry keeps its place, so the rows after it stay at their offsets.
      result.rows.emplace_back();
    } else {
      result.rows.emplace_back(std::move(text));
    }
  }
  return result;
}

}  // namespace

const DatePickerClass& DatePickerClass::shared() {
  static const DatePickerClass metadata;
  return metadata;
}

void DatePicker::setDatePickerMode(DatePickerMode mode) {
  mode_ = mode;
  setNeedsDisplay();
}

void DatePicker::drawRect(const Rect& /*rect*/) {
  auto context = GraphicsContextStack::currentContext();
  if (!context) return;
  const int step = minuteInterval_;
  const auto hourWheel = [](int hour) {
    return wheel(1, [hour](int offset) { return twoDigits(wrapped(hour + offset, 24)); });
  };
  const auto minuteWheel = [step](int minute) {
    // Rows are one interval apart: minute 55 with step 5 has 60 below it, which wraps to 00.
    return wheel(1, [=](int offset) { return twoDigits(wrapped(minute + offset * step, 60)); });
  };
  std::vector<PickerWheel> wheels;
  switch (mode_) {
    case DatePickerMode::Date: {
      // Month and day are made zero-based so that they can wrap, and day gets its 1 back in the
      // label.
      const int month = component("M", date_) - 1;
      const int day = component("d", date_) - 1;
      const int year = component("y", date_);
      // From December, month is 11 and the next row wraps to 0, giving 14 days after the start of
      // 2001, in mid-January.
      wheels.push_back(wheel(2, [month](int offset) {
        // Mid-month of 2001, so that no time zone moves it into another month.
        return formatted("MMMM", kFirstOf2001 + (wrapped(month + offset, 12) * 30.44 + 14) * kDay);
      }));
      wheels.push_back(
          wheel(1, [day](int offset) { return std::to_string(wrapped(day + offset, 31) + 1); }));
      wheels.push_back(wheel(1.3f, [year](int offset) { return std::to_string(year + offset); }));
      break;
    }
    case DatePickerMode::Time:
      wheels.push_back(hourWheel(component("H", date_)));
      wheels.push_back(minuteWheel(component("m", date_)));
      break;
    case DatePickerMode::DateAndTime:
      wheels.push_back(wheel(
          2.5f, [this](int offset) { return formatted("EEE MMM d", date_ + offset * kDay); }));
      wheels.push_back(hourWheel(component("H", date_)));
      wheels.push_back(minuteWheel(component("m", date_)));
      break;
    case DatePickerMode::CountDownTimer: {
      // 5400 seconds split into 1 hour and 1800 / 60 = 30 minutes.
      const int hours = static_cast<int>(countDownDuration_ / 3600);
      const int minutes = static_cast<int>(std::fmod(countDownDuration_, 3600) / 60);
      wheels.push_back(wheel(1, [hours](int offset) {
        const int value = hours + offset;
        // The hours do not wrap: rows outside 0 to 23 stay blank.
        if (value < 0 || value > 23) return std::string();
        return std::to_string(value) + (value == 1 ? " hour" : " hours");
      }));
      wheels.push_back(wheel(1, [=](int offset) {
        return std::to_string(wrapped(minutes + offset * step, 60)) + " min";
      }));
      break;
    }
  }
  drawPickerWheels(*context, bounds(), wheels);
}

void DatePicker::setDate(double date, bool /*animated*/) {
  date_ = clamped(date);
  setNeedsDisplay();
}

void DatePicker::setMinimumDate(std::optional<double> date) {
  minimumDate_ = date;
  // Passes the current date through the clamp again, as the new limit may exclude it.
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
  // One second short of a day keeps the hour at 23 or less.
  countDownDuration_ = std::clamp(seconds, 0.0, 86399.0);
  setNeedsDisplay();
}

// Rounds down, for negative values too: with an interval of 15 the step is 900, so 1000 becomes
// 900 and -100 becomes -900.
double DatePicker::settled(double seconds) const {
  const double step = 60.0 * minuteInterval_;
  return std::floor(seconds / step) * step;
}

// The maximum is applied last and wins if the two limits cross.
double DatePicker::clamped(double date) const {
  if (minimumDate_) date = std::max(date, *minimumDate_);
  if (maximumDate_) date = std::min(date, *maximumDate_);
  return date;
}

void DatePicker::spinToDate(double date) {
  // Clamping comes after rounding, so a limit may leave a value off the interval: with interval 15
  // and a minimum of 1000, 1700 settles to 900 and ends at 1000.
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
