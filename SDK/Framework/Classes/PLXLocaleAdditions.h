#pragma once

#include <set>
#include <string>

// The country codes of the available locales that are ISO country codes, each once.
std::set<std::string> plx_countryCodes();
// "<language>_<country>": the first preferred language, else the current locale's language,
// else "en"; the current locale's country, else "US".
std::string plx_applicationLocaleIdentifier();
// The first preferred language as it is, else plx_applicationLocaleIdentifier().
std::string plx_preferredLanguageCode();
bool plx_isTimeFormat24Hour();
