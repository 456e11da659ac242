/*
 * Answers time-zone questions through ICU, which counts in milliseconds where this class takes and
 * returns seconds, so values are scaled by 1000 on the way in and out. The object holds just the
 * zone's name; each query builds its ICU zone from that.
 */
#include "platform/core/TimeZone.h"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>

#include <memory>

#include "platform/core/Clock.h"

namespace platform {

TimeZone::TimeZone(std::string name) : name_(std::move(name)) {}

TimeZone TimeZone::system() {
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  std::string name;
  if (zone) {
    icu::UnicodeString id;
    zone->getID(id).toUTF8String(name);
  }
  return TimeZone(name.empty() ? "GMT" : name);
}

long TimeZone::secondsFromGMT() const {
  return secondsFromGMT(Clock::shared()->now());
}

long TimeZone::secondsFromGMT(double date) const {
  const std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name_)));
  int32_t rawOffset = 0;
  int32_t dstOffset = 0;
  UErrorCode status = U_ZERO_ERROR;
  // The false marks the date as GMT, not local time. Berlin in summer yields 3600000 and 3600000
  // ms, so the result is 7200.
  zone->getOffset(date * 1000.0, false, rawOffset, dstOffset, status);
  return U_FAILURE(status) ? 0 : (long(rawOffset) + dstOffset) / 1000;
}

std::optional<double> TimeZone::nextDaylightSavingTimeTransition(double after) const {
  const std::unique_ptr<icu::TimeZone> zone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name_)));
  const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(zone.get());
  if (!basic) return std::nullopt;
  icu::TimeZoneTransition transition;
  UDate from = after * 1000.0;
  // Skip transitions that change only the standard offset or the zone's name.
  while (basic->getNextTransition(from, false, transition)) {
    const bool dstChanges =
        transition.getFrom() && transition.getTo() &&
        transition.getFrom()->getDSTSavings() != transition.getTo()->getDSTSavings();
    if (dstChanges) return transition.getTime() / 1000.0;
    // The search excludes its starting time (the false above), so continuing from the skipped
    // transition finds a later one instead of the same one again.
    from = transition.getTime();
  }
  return std::nullopt;
}

}  // namespace platform
