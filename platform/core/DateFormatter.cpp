#include "platform/core/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <mutex>

namespace platform {

struct DateFormatter::Impl {
  std::mutex mutex;
  std::unique_ptr<icu::DateFormat> format;
  std::string am;
  std::string pm;
};

namespace {

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DateFormatter::~DateFormatter() = default;

namespace {

std::unique_ptr<DateFormatter> makeFormatter(std::unique_ptr<icu::DateFormat> format) {
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
  if (simple == nullptr) return nullptr;
  auto impl = std::make_unique<DateFormatter::Impl>();
  int32_t count = 0;
  const icu::UnicodeString* amPm = simple->getDateFormatSymbols()->getAmPmStrings(count);
  if (amPm != nullptr && count >= 2) {
    impl->am = utf8(amPm[0]);
    impl->pm = utf8(amPm[1]);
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

std::string DateFormatter::stringFromDate(double secondsSince1970) const {
  std::lock_guard lock(impl_->mutex);
  icu::UnicodeString text;
  impl_->format->format(static_cast<UDate>(secondsSince1970 * 1000.0), text);
  return utf8(text);
}

std::string DateFormatter::amSymbol() const {
  return impl_->am;
}

std::string DateFormatter::pmSymbol() const {
  return impl_->pm;
}

}  // namespace platform
