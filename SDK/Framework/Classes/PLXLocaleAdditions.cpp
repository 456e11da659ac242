/*
 * Answers questions about the user's language, country and clock from the platform's locale data,
 * with fixed fallbacks so that the language and country parts are not left empty.
 */
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"

#include "platform/core/Locale.h"

std::set<std::string> plx_countryCodes() {
  const auto iso = platform::Locale::ISOCountryCodes();
  const std::set<std::string> isoCodes(iso.begin(), iso.end());
  std::set<std::string> codes;
  for (const auto& identifier : platform::Locale::availableLocaleIdentifiers()) {
    const std::string country = platform::Locale(identifier).countryCode();
    // Many locales share a country, and the set keeps it once. A country code outside the ISO
    // list, including an empty one, is dropped.
    if (isoCodes.contains(country)) codes.insert(country);
  }
  return codes;
}

std::string plx_applicationLocaleIdentifier() {
  const auto languages = platform::Locale::preferredLanguages();
  const platform::Locale current = platform::Locale::current();
  std::string language = languages.empty() ? current.languageCode() : languages.front();
  // Also catches an empty first entry in the preferred list, which gives "en" and not the current
  // locale's language.
  if (language.empty()) language = "en";
  std::string country = current.countryCode();
  if (country.empty()) country = "US";
  return platform::Locale::localeIdentifierFromComponents(language, country);
}

std::string plx_preferredLanguageCode() {
  const auto languages = platform::Locale::preferredLanguages();
  return languages.empty() ? plx_applicationLocaleIdentifier() : languages.front();
}

bool plx_isTimeFormat24Hour() {
  return platform::Locale::current().uses24HourClock();
}
