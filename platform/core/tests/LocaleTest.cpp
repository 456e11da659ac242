#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Locale.h"

namespace {

using platform::Locale;

// Sets the locale variables for one test and restores them.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* language, const char* lcAll, const char* lang) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    if (language) ::setenv("LANGUAGE", language, 1);
    if (lcAll) ::setenv("LC_ALL", lcAll, 1);
    if (lang) ::setenv("LANG", lang, 1);
  }
  ~LocaleEnvironment() {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(LocaleTest, PreferredLanguagesAndCurrentLocaleFromTheEnvironment) {
  {
    LocaleEnvironment env("en_GB:fr::de_DE.UTF-8", nullptr, "sv_SE.UTF-8");
    EXPECT_EQ(Locale::preferredLanguages(), (std::vector<std::string>{"en-GB", "fr", "de-DE"}));
    EXPECT_EQ(Locale::current().identifier(), "sv_SE");
    EXPECT_EQ(Locale::current().countryCode(), "SE");
  }
  {
    LocaleEnvironment env(nullptr, "C.UTF-8", "fr_FR");
    EXPECT_TRUE(Locale::preferredLanguages().empty());
    EXPECT_EQ(Locale::current().languageCode(), "");
  }
  {
    LocaleEnvironment env(nullptr, nullptr, "pt_BR.UTF-8@x");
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
  EXPECT_NE(Locale("en_US").shortTimePattern().find('a'), std::string::npos);
}

}  // namespace
