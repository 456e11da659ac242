/*
 * Works out language and region codes from the platform's locale data afresh on each call, with
 * fallbacks where the platform gives none.
 */
#include "SetupLib/Source/SetupLocale.h"

#include <algorithm>

#include "platform/core/Locale.h"

std::string setup_preferredLanguageCode() {
  const auto languages = platform::Locale::preferredLanguages();
  if (!languages.empty()) return languages.front();
  const std::string language = platform::Locale::current().languageCode();
  return language.empty() ? "en" : language;
}

std::string setup_applicationLocaleIdentifier() {
  const std::string country = platform::Locale::current().countryCode();
  // Language and country can come from different settings: "de" preferred under a current locale
  // of country "CH" combines those two.
  return platform::Locale::localeIdentifierFromComponents(setup_preferredLanguageCode(),
                                                          country.empty() ? "US" : country);
}

std::set<std::string> setup_countryCodes() {
  const auto isoCodes = platform::Locale::ISOCountryCodes();
  std::set<std::string> codes;
  for (const auto& identifier : platform::Locale::availableLocaleIdentifiers()) {
    const std::string country = platform::Locale(identifier).countryCode();
    // Drops locales whose country isn't on the ISO list; the set merges repeats, as from de_CH and
    // fr_CH.
    if (std::find(isoCodes.begin(), isoCodes.end(), country) != isoCodes.end())
      codes.insert(country);
  }
  return codes;
}

bool setup_isTimeFormat24Hour() {
  return platform::Locale::current().uses24HourClock();
}
