#pragma once

#include <set>
#include <string>

// The user's language and region as the set-up library uses them.

// The first preferred language, else the current locale's language, else "en".
std::string setup_preferredLanguageCode();
// The preferred language with the current locale's country ("US" when it has none).
std::string setup_applicationLocaleIdentifier();
// The country codes of every available locale that are ISO country codes.
std::set<std::string> setup_countryCodes();
// Whether the current locale shows the time without an AM or PM symbol.
bool setup_isTimeFormat24Hour();
