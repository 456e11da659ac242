/*
 * Checks how the locale is derived from environment settings, and the names, codes and time
 * patterns it gives for fixed identifiers. The environment is replaced by a scoped object, one per
 * block, so that the cases do not run into each other.
 */
#include "platform/core/Locale.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixtures/ScopedLocaleEnvironment.h"

namespace {

using platform::Locale;

TEST(LocaleTest, PreferredLanguagesAndCurrentLocaleFromTheEnvironment) {
  {
    // In the list, the empty entry between the two colons is skipped, the encoding is cut off and
    // the underscore becomes a hyphen. The current locale comes from the third value and keeps its
    // underscore.
    kbtest::ScopedLocaleEnvironment env("en_GB:fr::de_DE.UTF-8", nullptr, "sv_SE.UTF-8");
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"en-GB", "fr", "de-DE"}));
    EXPECT_EQ(Locale::current().identifier(), "sv_SE");
    EXPECT_EQ(Locale::current().countryCode(), "SE");
  }
  {
    // The second value wins over the third: with C there, neither the languages nor the language
    // code show anything of fr_FR.
    kbtest::ScopedLocaleEnvironment env(nullptr, "C.UTF-8", "fr_FR");
    EXPECT_TRUE(Locale::preferredLanguages().empty());
    EXPECT_EQ(Locale::current().languageCode(), "");
    // Names in the C locale are English ones, not codes.
    EXPECT_EQ(Locale::current().displayNameForCountryCode("DE"), "Germany");
    EXPECT_EQ(Locale::current().displayNameForIdentifier("fr_CA"), "French (Canada)");
  }
  {
    kbtest::ScopedLocaleEnvironment env(nullptr, nullptr, "pt_BR.UTF-8@x");
    EXPECT_EQ(Locale::preferredLanguages(), std::vector<std::string>{"pt-BR"});
  }
}

TEST(LocaleTest, IdentifiersAndCountryCodes) {
  EXPECT_EQ(Locale::localeIdentifierFromComponents("en", "US"), "en_US");
  EXPECT_EQ(Locale::localeIdentifierFromComponents("en", ""), "en");
  const auto identifiers = Locale::availableLocaleIdentifiers();
  EXPECT_NE(std::find(identifiers.begin(), identifiers.end(), "de_CH"), identifiers.end());
  const auto countries = Locale::ISOCountryCodes();
  EXPECT_NE(std::find(countries.begin(), countries.end(), "NZ"), countries.end());
  // 419 is a region number and not a country, so the list leaves it out, yet a locale that carries
  // it reports it as its code.
  EXPECT_EQ(std::find(countries.begin(), countries.end(), "419"), countries.end());
  EXPECT_EQ(Locale("es_419").countryCode(), "419");
}

TEST(LocaleTest, DisplayNamesAndTimeFormats) {
  EXPECT_EQ(Locale("en_US").displayNameForCountryCode("DE"), "Germany");
  EXPECT_EQ(Locale("de_DE").displayNameForCountryCode("DE"), "Deutschland");
  EXPECT_EQ(Locale("en_US").displayNameForIdentifier("fr_CA"), "French (Canada)");
  EXPECT_FALSE(Locale("en_US").uses24HourClock());
  EXPECT_TRUE(Locale("de_DE").uses24HourClock());
  EXPECT_EQ(Locale("de_DE").shortTimePattern(), "HH:mm");
  // The letter a stands for the am/pm marker in such a pattern.
  EXPECT_NE(Locale("en_US").shortTimePattern().find('a'), std::string::npos);
}

}  // namespace
