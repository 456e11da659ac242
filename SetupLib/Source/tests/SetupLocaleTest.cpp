/*
 * Checks language, region, clock format and time zone choices under environments that the test
 * sets itself, so results do not depend on the machine's settings. A scoped environment lasts
 * until its block ends, and the blocks keep one case from overlapping the next. The PlixLocale and
 * PlixTimeZoneUtils tests cover what is derived from identifiers and from a list of zones.
 */
#include "SetupLib/Source/SetupLocale.h"

#include <gtest/gtest.h>

#include "SetupLib/Source/PlixLocale.h"
#include "SetupLib/Source/PlixTimeZoneUtils.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"
#include "tests/fixtures/ScopedTimeZoneEnvironment.h"

namespace {

TEST(SetupLocaleTest, PreferredLanguageFallsBackToTheLocaleThenEnglish) {
  {
    // The language comes from the first entry of the list and the region from the locale: "pt_BR"
    // and "fr_CA" combine to "pt-BR_CA".
    kbtest::ScopedLocaleEnvironment environment("pt_BR:de", nullptr, "fr_CA.UTF-8");
    EXPECT_EQ(setup_preferredLanguageCode(), "pt-BR");
    EXPECT_EQ(setup_applicationLocaleIdentifier(), "pt-BR_CA");
  }
  {
    kbtest::ScopedLocaleEnvironment environment(nullptr, nullptr, "de_AT.UTF-8");
    EXPECT_EQ(setup_preferredLanguageCode(), "de-AT");
  }
  {
    // The "C" locale names no region, so US is filled in.
    kbtest::ScopedLocaleEnvironment environment("de", nullptr, "C");
    EXPECT_EQ(setup_applicationLocaleIdentifier(), "de_US");
  }
  // With neither a language list nor a usable locale, English is what remains.
  kbtest::ScopedLocaleEnvironment environment(nullptr, nullptr, "C");
  EXPECT_EQ(setup_preferredLanguageCode(), "en");
}

TEST(SetupLocaleTest, CountryCodesAreISOCodesOnly) {
  const auto codes = setup_countryCodes();
  EXPECT_TRUE(codes.contains("US"));
  EXPECT_TRUE(codes.contains("DE"));
  EXPECT_FALSE(codes.contains("001"));  // a region, not a country
  EXPECT_FALSE(codes.contains(""));
}

TEST(SetupLocaleTest, TimeFormatFollowsTheLocalesClock) {
  {
    kbtest::ScopedLocaleEnvironment environment(nullptr, nullptr, "en_US.UTF-8");
    EXPECT_FALSE(setup_isTimeFormat24Hour());
  }
  kbtest::ScopedLocaleEnvironment environment(nullptr, nullptr, "de_DE.UTF-8");
  EXPECT_TRUE(setup_isTimeFormat24Hour());
}

TEST(PlixLocaleTest, ComponentsAndDisplayNamesComeFromTheIdentifier) {
  const PlixLocale british("en_GB", "shown");
  EXPECT_EQ(british.languageCode(), "en");
  EXPECT_EQ(british.countryCode(), "GB");
  EXPECT_EQ(PlixLocale("fr", std::nullopt).countryCode(), std::nullopt);
  EXPECT_EQ(PlixLocale(std::nullopt, "x").languageCode(), std::nullopt);
  // Without an identifier there is no language to name, and the stored display name "x" is not
  // used in its place.
  EXPECT_EQ(PlixLocale(std::nullopt, "x").displayNameInNativeLocale(), std::nullopt);

  EXPECT_EQ(british.displayNameInLocaleWithIdentifier("de_DE"),
            "Englisch (Vereinigtes Königreich)");
  EXPECT_EQ(PlixLocale("fr_FR", std::nullopt).displayNameInNativeLocale(), "français (France)");
  // Makes German the application's language, so the same French locale is now named in German.
  kbtest::ScopedLocaleEnvironment environment("de", nullptr, "C");
  EXPECT_EQ(PlixLocale("fr_FR", std::nullopt).displayNameInApplicationLocale(),
            "Französisch (Frankreich)");
}

// A name match wins over offsets. US/Pacific is an alias of America/Los_Angeles, which is found
// regardless of case and despite its absurd offset of 12345, although the two entries before it
// carry the zone's standard and summer offsets.
TEST(PlixTimeZoneUtilsTest, TheSystemZoneMatchesByNameThenByItsCurrentOffset) {
  {
    kbtest::ScopedTimeZoneEnvironment zone("US/Pacific");
    const std::vector<PlixTimeZone> zones = {{"Etc/GMT+8", "Pacific", -480},
                                             {"Etc/GMT+7", "Pacific DST", -420},
                                             {"AMERICA/LOS_ANGELES", "Los Angeles", 12345}};
    EXPECT_EQ(PlixTimeZoneUtils::bestMatchSystemTimeZoneInPlixTimeZones(zones)->identifier(),
              "AMERICA/LOS_ANGELES");
  }
  kbtest::ScopedTimeZoneEnvironment zone("Asia/Tokyo");
  // No entry is named Asia/Tokyo, and the alias "Japan" is not taken as a name match. Tokyo is 540
  // minutes ahead, so the first entry with that offset, Seoul, is chosen.
  const std::vector<PlixTimeZone> zones = {
      {"Europe/London", "London", 0}, {"Asia/Seoul", "Seoul", 540}, {"Japan", "Japan", 540}};
  EXPECT_EQ(PlixTimeZoneUtils::bestMatchSystemTimeZoneInPlixTimeZones(zones)->identifier(),
            "Asia/Seoul");
  // London alone matches neither by name nor by offset, which gives an empty result and no nearest
  // guess.
  EXPECT_FALSE(PlixTimeZoneUtils::bestMatchSystemTimeZoneInPlixTimeZones({zones[0]}));
}

}  // namespace
