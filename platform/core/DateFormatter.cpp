/*
 * Turns dates into text with ICU and keeps the text of the last second formatted, so that further
 * dates in that second need just new fraction digits. The factories build an ICU format, and
 * makeFormatter() wraps it with the locale's AM and PM strings. stringFromDate() works under the
 * formatter's mutex: it asks splitSecond() for the text around the fraction when the second
 * changes, and uses a full ICU format once that yields nothing. utcDateDescription() stands apart
 * and uses the C library alone.
 */
#include "platform/core/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/fpositer.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>

#include "internal/IcuText.h"

namespace platform {

struct DateFormatter::Impl {
  // The text of the last second formatted, split around its fraction-of-second digits, so that
  // the many dates of one second (log lines) skip the calendar and number formatting.
  struct SecondText {
    int64_t second = 0;
    std::string head;
    int digits = 0;  // the width of the fraction field
    std::string tail;

    // Writes the fraction at the pattern's width, cutting rather than rounding: 57 milliseconds
    // give "0", "05", "057" or "05700" for widths 1, 2, 3 and 5. The argument must lie between 0
    // and 999.
    std::string withMilliseconds(int milliseconds) const {
      char fraction[3] = {char('0' + milliseconds / 100), char('0' + milliseconds / 10 % 10),
                          char('0' + milliseconds % 10)};
      std::string text;
      text.reserve(head.size() + size_t(digits) + tail.size());
      text += head;
      text.append(fraction, size_t(std::min(digits, 3)));
      if (digits > 3) text.append(size_t(digits - 3), '0');
      text += tail;
      return text;
    }
  };

  // Guards format, splittable and lastSecond; am and pm are set before the formatter exists and
  // are read without it.
  std::mutex mutex;
  std::unique_ptr<icu::DateFormat> format;
  std::string am;
  std::string pm;
  bool splittable = true;  // false once the pattern showed that it cannot be split
  std::optional<SecondText> lastSecond;
};

namespace {

// The second's text with one fraction field of plain ASCII digits, or nothing when the pattern
// shows no fraction, shows it more than once, shows other sub-second fields or other digits:
// those dates are always formatted by ICU.
std::optional<DateFormatter::Impl::SecondText> splitSecond(const icu::DateFormat& format,
                                                           int64_t second) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text;
  icu::FieldPositionIterator fields;
  // Formats the exact start of the second, so the fraction comes out as zeros and its position can
  // be read off.
  format.format(static_cast<UDate>(second) * 1000.0, text, &fields, status);
  if (U_FAILURE(status)) return std::nullopt;
  std::optional<icu::FieldPosition> fraction;
  icu::FieldPosition field;
  while (fields.next(field)) {
    // This field changes with each millisecond too, so text kept for a whole second would go
    // stale.
    if (field.getField() == UDAT_MILLISECONDS_IN_DAY_FIELD) return std::nullopt;
    if (field.getField() != UDAT_FRACTIONAL_SECOND_FIELD) continue;
    if (fraction) return std::nullopt;
    fraction = field;
  }
  if (!fraction) return std::nullopt;
  const int32_t begin = fraction->getBeginIndex();
  const int32_t end = fraction->getEndIndex();
  // The fraction of a whole second is zero, so a character other than an ASCII zero means digits
  // that withMilliseconds() does not write.
  for (int32_t i = begin; i < end; ++i)
    if (text.charAt(i) != u'0') return std::nullopt;
  DateFormatter::Impl::SecondText split;
  split.second = second;
  // Field positions count UTF-16 units, so the text is cut before it is converted to UTF-8.
  split.head = toUtf8(text.tempSubStringBetween(0, begin));
  split.digits = end - begin;
  split.tail = toUtf8(text.tempSubString(end));
  return split;
}

}  // namespace

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DateFormatter::~DateFormatter() = default;

namespace {

std::unique_ptr<DateFormatter> makeFormatter(std::unique_ptr<icu::DateFormat> format) {
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  // The cast also gives null for a null format, so this covers a factory that got nothing from ICU
  // as well as a format of another class.
  if (simple == nullptr) return nullptr;
  auto impl = std::make_unique<DateFormatter::Impl>();
  int32_t count = 0;
  const icu::UnicodeString* amPm = simple->getDateFormatSymbols()->getAmPmStrings(count);
  if (amPm != nullptr && count >= 2) {
    impl->am = toUtf8(amPm[0]);
    impl->pm = toUtf8(amPm[1]);
  }
  impl->format = std::move(format);
  return std::make_unique<DateFormatter>(std::move(impl));
}

}  // namespace

std::unique_ptr<DateFormatter> DateFormatter::withPattern(const std::string& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                        icu::Locale::getDefault(), status);
  if (U_FAILURE(status)) return nullptr;
  return makeFormatter(std::move(format));
}

std::unique_ptr<DateFormatter> DateFormatter::shortTimeStyle() {
  return makeFormatter(std::unique_ptr<icu::DateFormat>(
      icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale::getDefault())));
}

std::unique_ptr<DateFormatter> DateFormatter::shortStyles(bool date, bool time) {
  if (!date && !time) return nullptr;
  return makeFormatter(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(
      date ? icu::DateFormat::kShort : icu::DateFormat::kNone,
      time ? icu::DateFormat::kShort : icu::DateFormat::kNone, icu::Locale::getDefault())));
}

std::string DateFormatter::stringFromDate(double secondsSince1970) const {
  const UDate date = static_cast<UDate>(secondsSince1970 * 1000.0);
  std::lock_guard lock(impl_->mutex);
  // ICU counts the milliseconds of a date by rounding down, also before 1970.
  const double milliseconds = std::floor(date);
  // Rounding down keeps the remainder positive before 1970: -0.25 seconds is -250 milliseconds,
  // which splits into second -1 and 750 milliseconds.
  const double second = std::floor(milliseconds / 1000.0);
  // The bound keeps the cast to int64_t defined; NaN, infinities and larger values go straight to
  // ICU.
  if (impl_->splittable && std::isfinite(second) && std::fabs(second) < 1e15) {
    const auto whole = static_cast<int64_t>(second);
    if (!impl_->lastSecond || impl_->lastSecond->second != whole) {
      impl_->lastSecond = splitSecond(*impl_->format, whole);
      // One failed split turns splitting off for good, so a pattern without a fraction pays for
      // the attempt once.
      impl_->splittable = impl_->lastSecond.has_value();
    }
    if (impl_->lastSecond)
      return impl_->lastSecond->withMilliseconds(static_cast<int>(milliseconds - second * 1000.0));
  }
  icu::UnicodeString text;
  impl_->format->format(date, text);
  return toUtf8(text);
}

std::string DateFormatter::amSymbol() const {
  return impl_->am;
}

std::string DateFormatter::pmSymbol() const {
  return impl_->pm;
}

std::string utcDateDescription(double secondsSince1970) {
  // The cast drops the fraction, so 1.9 is described as second 1.
  const auto seconds = static_cast<std::time_t>(secondsSince1970);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return text;
}

}  // namespace platform
