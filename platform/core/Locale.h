#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// A locale by identifier ("en_US"), with the user's language and region settings read from the
// process environment and everything else from ICU.
class Locale {
 public:
  explicit Locale(std::string identifier);

  // The user's languages, most preferred first, as language tags ("en-GB"): the LANGUAGE list,
  // else the language of LC_ALL, LC_MESSAGES or LANG; empty for the C and POSIX locales.
  static std::vector<std::string> preferredLanguages();
  // The user's locale from LC_ALL, else LANG; the empty identifier for C and POSIX.
  static Locale current();
  static std::vector<std::string> availableLocaleIdentifiers();
  static std::vector<std::string> ISOCountryCodes();
  // "en" and "US" give "en_US"; an empty country gives the language alone.
  static std::string localeIdentifierFromComponents(const std::string& languageCode,
                                                    const std::string& countryCode);

  const std::string& identifier() const { return identifier_; }
  std::string languageCode() const;
  std::string countryCode() const;

  // Names in this locale's language.
  std::string displayNameForIdentifier(const std::string& identifier) const;
  std::string displayNameForCountryCode(const std::string& countryCode) const;

  // Orders texts as lists in this locale's language are sorted, letter case aside ("Åland
  // Islands" between "Albania" and "Algeria" in English): a comparator that holds its collator.
  std::function<bool(const std::string&, const std::string&)> caseInsensitiveOrder() const;

  // The short time pattern ("h:mm a", "HH:mm").
  std::string shortTimePattern() const;
  // Whether the current time in the short time style shows neither the AM nor the PM symbol.
  bool uses24HourClock() const;

 private:
  std::string identifier_;
};

}  // namespace platform
