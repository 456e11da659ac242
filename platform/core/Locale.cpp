/*
 * Turns the process environment into locale identifiers and language tags, and answers questions
 * about a locale by asking ICU. The environment is read again on each call, so nothing is cached
 * between calls. A locale object holds only its identifier, and its methods build the ICU objects
 * they need from it. The empty identifier stands for C and POSIX, and names are then shown in
 * English.
 */
#include "platform/core/Locale.h"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uloc.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "internal/IcuText.h"
#include "platform/core/Clock.h"

namespace platform {

namespace {

// An unset variable and an empty one look the same to callers, which skip both.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// "en_GB.UTF-8@euro" to "en_GB"; C and POSIX to "".
std::string posixLocaleIdentifier(std::string_view value) {
  // With neither sign present the search gives npos, and substr keeps the whole text.
  value = value.substr(0, value.find_first_of(".@"));
  if (value == "C" || value == "POSIX") return {};
  return std::string(value);
}

std::string languageTag(std::string identifier) {
  for (char& ch : identifier)
    if (ch == '_') ch = '-';
  return identifier;
}

// The language names are shown in. The C locale's programs speak English: its root locale
// would name a country by its code.
icu::Locale displayLocale(const std::string& identifier) {
  return identifier.empty() ? icu::Locale::getEnglish() : icu::Locale(identifier.c_str());
}

}  // namespace

Locale::Locale(std::string identifier) : identifier_(std::move(identifier)) {}

std::vector<std::string> Locale::preferredLanguages() {
  std::vector<std::string> languages;
  const std::string list = environment("LANGUAGE");
  for (std::size_t start = 0; start < list.size();) {
    // The last entry has no colon, so the end is held at the list's size. For "de_AT:en" the
    // entries span 0 to 5 and 6 to 8, then start becomes 9 and the loop ends, giving "de-AT" and
    // "en". Empty entries, as in "de::en", are dropped below.
    const std::size_t end = std::min(list.find(':', start), list.size());
    const std::string identifier =
        posixLocaleIdentifier(std::string_view(list).substr(start, end - start));
    if (!identifier.empty()) languages.push_back(languageTag(identifier));
    start = end + 1;
  }
  if (!languages.empty()) return languages;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = environment(name);
    if (value.empty()) continue;
    const std::string identifier = posixLocaleIdentifier(value);
    if (!identifier.empty()) languages.push_back(languageTag(identifier));
    // The first variable that is set decides, even when it names no language: LC_ALL=C with
    // LANG=de_DE.UTF-8 gives an empty list, not "de-DE".
    break;
  }
  return languages;
}

Locale Locale::current() {
  for (const char* name : {"LC_ALL", "LANG"}) {
    const std::string value = environment(name);
    // As above, a set LC_ALL hides LANG, so LC_ALL=POSIX gives the empty identifier.
    if (!value.empty()) return Locale(posixLocaleIdentifier(value));
  }
  return Locale("");
}

std::vector<std::string> Locale::availableLocaleIdentifiers() {
  std::vector<std::string> identifiers;
  const int32_t count = uloc_countAvailable();
  for (int32_t i = 0; i < count; ++i) identifiers.emplace_back(uloc_getAvailable(i));
  return identifiers;
}

std::vector<std::string> Locale::ISOCountryCodes() {
  std::vector<std::string> codes;
  // ICU ends this array with a null pointer, not a count.
  for (const char* const* code = uloc_getISOCountries(); *code; ++code) codes.emplace_back(*code);
  return codes;
}

std::string Locale::localeIdentifierFromComponents(const std::string& languageCode,
                                                   const std::string& countryCode) {
  return countryCode.empty() ? languageCode : languageCode + "_" + countryCode;
}

std::string Locale::languageCode() const {
  return icu::Locale::createFromName(identifier_.c_str()).getLanguage();
}

std::string Locale::countryCode() const {
  return icu::Locale::createFromName(identifier_.c_str()).getCountry();
}

std::string Locale::displayNameForIdentifier(const std::string& identifier) const {
  icu::UnicodeString name;
  icu::Locale(identifier.c_str()).getDisplayName(displayLocale(identifier_), name);
  return toUtf8(name);
}

std::string Locale::displayNameForCountryCode(const std::string& countryCode) const {
  icu::UnicodeString name;
  // An empty language with a country makes a locale that carries the region alone, which is enough
  // for its display name.
  icu::Locale("", countryCode.c_str()).getDisplayCountry(displayLocale(identifier_), name);
  return toUtf8(name);
}

std::function<bool(const std::string&, const std::string&)> Locale::caseInsensitiveOrder() const {
  UErrorCode status = U_ZERO_ERROR;
  // Shared ownership lets the returned comparator be copied, as std::function requires, while the
  // copies use one collator that outlives this call.
  std::shared_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale(identifier_.c_str()), status));
  if (U_FAILURE(status) || !collator) {
    // Without a collator the order falls back to plain byte order, in which letter case does
    // count: "Z" sorts before "a".
    return [](const std::string& a, const std::string& b) { return a < b; };
  }
  // Secondary strength compares base letters and accents but not case, so "a" and "A" are
  // equivalent while "a" and "á" differ.
  collator->setStrength(icu::Collator::SECONDARY);
  return [collator](const std::string& a, const std::string& b) {
    UErrorCode compareStatus = U_ZERO_ERROR;
    return collator->compareUTF8(a, b, compareStatus) == UCOL_LESS;
  };
}

std::string Locale::shortTimePattern() const {
  const std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createTimeInstance(
      icu::DateFormat::kShort, icu::Locale(identifier_.c_str())));
  // Only SimpleDateFormat exposes a pattern. The cast also gives null when no formatter was
  // created, so both cases return an empty text.
  const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(formatter.get());
  if (!simple) return {};
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return toUtf8(pattern);
}

// Formats the present moment and searches the result for the locale's own day-period symbols. In
// English "3:05 PM" contains "PM" and gives false; a text such as "15:05" contains neither symbol
// and gives true. When ICU cannot supply a formatter or symbols, the answer is true.
bool Locale::uses24HourClock() const {
  const icu::Locale locale(identifier_.c_str());
  const std::unique_ptr<icu::DateFormat> formatter(
      icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
  if (!formatter) return true;
  icu::UnicodeString text;
  // ICU dates count milliseconds, hence the factor applied to the clock's seconds.
  formatter->format(Clock::shared()->now() * 1000.0, text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(locale, status);
  if (U_FAILURE(status)) return true;
  int32_t count = 0;
  const icu::UnicodeString* amPm = symbols.getAmPmStrings(count);
  for (int32_t i = 0; i < count; ++i)
    if (!amPm[i].isEmpty() && text.indexOf(amPm[i]) >= 0) return false;
  return true;
}

}  // namespace platform
