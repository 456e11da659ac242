/*
 * Pins down how the small set-up records read loosely typed JSON, write it back, compare and
 * describe themselves. It also covers how a zone name and an offset pick one PlixTimeZone out of a
 * list. Each test builds its records directly, so no device or run loop is involved.
 */
#include <gtest/gtest.h>

#include "SetupLib/Source/PlixCertificate.h"
#include "SetupLib/Source/PlixLocale.h"
#include "SetupLib/Source/PlixLocation.h"
#include "SetupLib/Source/PlixOptIn.h"
#include "SetupLib/Source/PlixTimeZone.h"
#include "SetupLib/Source/PlixTimeZoneUtils.h"

namespace {

using platform::Json;

TEST(PlixLocationTest, ReadsCoordinatesOnlyWhenBothKeysArePresent) {
  EXPECT_FALSE(PlixLocation(Json{{"latitude", 1.5}}).coordinates().has_value());

  // Presence of both keys decides whether there are coordinates, and the type only decides the
  // value: the text latitude reads as 0.0. A country code that isn't text is dropped, not
  // converted.
  const PlixLocation mixed(Json{{"latitude", "x"}, {"longitude", 2}, {"country_code", 7}});
  ASSERT_TRUE(mixed.coordinates().has_value());
  EXPECT_EQ(*mixed.coordinates(), PlixCoordinates(0.0, 2.0));
  EXPECT_FALSE(mixed.countryCode().has_value());

  const PlixLocation full(Json{{"latitude", 47.5}, {"longitude", -122.25}, {"country_code", "US"}});
  EXPECT_EQ(full.countryCode(), "US");
  EXPECT_EQ(full.JSONObject(),
            (Json{{"latitude", 47.5}, {"longitude", -122.25}, {"country_code", "US"}}));
  EXPECT_EQ(full.coordinates()->description(), "47.5\u00b0 Lat, -122.25\u00b0 Lon");

  // Input that isn't an object gives an empty record, which writes back as an empty object without
  // null entries.
  for (const Json& other : {Json::array({1, 2}), Json("x"), Json()}) {
    const PlixLocation nothing(other);
    EXPECT_FALSE(nothing.coordinates() || nothing.countryCode());
    EXPECT_EQ(nothing.JSONObject(), Json::object());
  }
}

TEST(PlixOptInTest, ReadsFlagsFromObjectsAndAlwaysWritesAllThree) {
  // The flags are looked up by key, so an array of true values sets none of them.
  const PlixOptIn fromArray(Json::array({true, true, true}));
  EXPECT_FALSE(fromArray.sendCrashReports() || fromArray.sendStatsReports() ||
               fromArray.sendDeviceID());
  EXPECT_EQ(fromArray.JSONObject(),
            (Json{{"crash", false}, {"stats", false}, {"device_id", false}}));

  // The number 1 counts as true, but the text "true" doesn't.
  const PlixOptIn read(Json{{"crash", true}, {"stats", 1}, {"device_id", "true"}});
  EXPECT_EQ(read, PlixOptIn(true, true, false));
  EXPECT_EQ(read.description(), "OptInCrash: 1, OptInStats: 1, OptInDeviceID: 0, ");
}

TEST(PlixLocaleTest, EqualityNeedsBothTextsOnBothSides) {
  const PlixLocale english("en_US", "English (United States)");
  EXPECT_EQ(english, PlixLocale("en_US", "English (United States)"));
  EXPECT_FALSE(english == PlixLocale("en_US", "English"));
  // A missing text makes the record unequal even to itself, so equality can't be used to find such
  // a record in a list.
  const PlixLocale unnamed("en_US", std::nullopt);
  EXPECT_FALSE(unnamed.isEqual(unnamed));
  EXPECT_EQ(english.description(), "en_US \"(English (United States)\")");
}

TEST(PlixTimeZoneTest, DescriptionCarriesTheSignInHoursAndMinutes) {
  EXPECT_EQ(PlixTimeZone("Asia/Kolkata", "India", 330).description(),
            "Asia/Kolkata (\"India\" UTC+05:30)");
  // The offset is in minutes, and both parts keep the sign because C++ division truncates towards
  // zero: -330 / 60 is -5 and -330 % 60 is -30.
  EXPECT_EQ(PlixTimeZone("X/Y", "West", -330).description(), "X/Y (\"West\" UTC+-5:-30)");
  const PlixTimeZone zone("Europe/Paris", "Paris", 60);
  EXPECT_EQ(zone, PlixTimeZone("Europe/Paris", "Paris", 60));
  EXPECT_FALSE(zone == PlixTimeZone("Europe/Paris", "Paris", 120));
  const PlixTimeZone unnamed("Europe/Paris", std::nullopt, 60);
  EXPECT_FALSE(unnamed.isEqual(unnamed));
}

TEST(PlixCertificateTest, DescribesItselfByItsText) {
  const PlixCertificate certificate("-----BEGIN CERTIFICATE-----", "n",
                                    std::vector<std::uint8_t>{1, 2});
  EXPECT_EQ(certificate.description(), "-----BEGIN CERTIFICATE-----");
  // A copy holds its own values, so changing its nonce must leave the original alone.
  PlixCertificate copy = certificate;
  copy.setNonce("other");
  EXPECT_EQ(certificate.nonce(), "n");
}

TEST(PlixTimeZoneUtilsTest, ModernisesDeprecatedNamesInAnyCase) {
  EXPECT_EQ(PlixTimeZoneUtils::timeZoneNameFromDeprecatedTimeZoneName("US/Pacific"),
            "America/Los_Angeles");
  EXPECT_EQ(PlixTimeZoneUtils::timeZoneNameFromDeprecatedTimeZoneName("us/MICHIGAN"),
            "America/Detroit");
  // A name without a replacement gives no value, not the input echoed back.
  EXPECT_EQ(PlixTimeZoneUtils::timeZoneNameFromDeprecatedTimeZoneName("US/Alaska"), std::nullopt);
}

TEST(PlixTimeZoneUtilsTest, PrefersANameMatchThenTheFirstOffsetMatch) {
  // All three zones share one offset, so an offset match can only return the first. Any other
  // result shows that the name decided.
  const std::vector<PlixTimeZone> zones = {
      PlixTimeZone("America/Vancouver", "Vancouver", -480),
      PlixTimeZone("AMERICA/LOS_ANGELES", "Los Angeles", -480),
      PlixTimeZone("America/Tijuana", "Tijuana", -480),
  };
  // The offset argument is in seconds while the zones hold minutes: -28800 s is -480 min. The old
  // name is modernised first and then compared without regard to case.
  EXPECT_EQ(
      PlixTimeZoneUtils::bestMatchTimeZoneToTimeZone("US/Pacific", -8 * 3600, zones)->identifier(),
      "AMERICA/LOS_ANGELES");
  // The name wins although offset 0 fits none of the zones.
  EXPECT_EQ(
      PlixTimeZoneUtils::bestMatchTimeZoneToTimeZone("America/Tijuana", 0, zones)->identifier(),
      "America/Tijuana");
  // No zone has this name, so the offset decides: -28859 s truncates to -480 whole minutes, and
  // the first zone with that offset is taken.
  EXPECT_EQ(PlixTimeZoneUtils::bestMatchTimeZoneToTimeZone("Etc/GMT+8", -8 * 3600 - 59, zones)
                ->identifier(),
            "America/Vancouver");
  EXPECT_EQ(PlixTimeZoneUtils::bestMatchTimeZoneToTimeZone("Europe/Paris", 3600, zones),
            std::nullopt);
}

}  // namespace
