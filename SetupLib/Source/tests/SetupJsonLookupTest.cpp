/*
 * Checks the typed lookups on a JSON reply and the matching setters that build a request body. A
 * lookup never fails outright: a missing key, a null or a value of an unsuitable kind gives the
 * caller's default, or a fixed one if none was passed. Numbers and booleans convert into each
 * other, but strings are not parsed.
 */
#include "SetupLib/Source/SetupJsonLookup.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

const Json kReply = Json::parse(R"({
  "name": "Den", "port": 8008, "ratio": 2.7, "text": "5", "on": true, "off": false,
  "zero": 0, "half": 0.5, "nothing": null, "info": {"a": 1}, "list": [1, 2]
})");

TEST(SetupJsonLookupTest, ValuesOfAnotherKindGiveTheDefault) {
  EXPECT_EQ(setup_stringForKey(kReply, "name", "x"), "Den");
  for (const char* key : {"port", "missing", "nothing", "info"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(setup_stringForKey(kReply, key, "x"), "x");
    // Without a default a string lookup gives std::nullopt, whereas the number lookups below give
    // 0 and the boolean one false.
    EXPECT_EQ(setup_stringForKey(kReply, key), std::nullopt);
  }
  // "text" holds the string "5", so getting 7 shows that digits in a string do not count as a
  // number.
  EXPECT_EQ(setup_integerForKey(kReply, "text", 7), 7);
  EXPECT_EQ(setup_integerForKey(kReply, "nothing", 7), 7);
  EXPECT_EQ(setup_integerForKey(kReply, "missing"), 0);
  EXPECT_EQ(setup_uintegerForKey(kReply, "name", 9u), 9u);
  EXPECT_EQ(setup_doubleForKey(kReply, "text", 1.5), 1.5);
  EXPECT_EQ(setup_doubleForKey(kReply, "missing"), 0.0);
  EXPECT_TRUE(setup_boolForKey(kReply, "text", true));
  EXPECT_FALSE(setup_boolForKey(kReply, "missing"));
  EXPECT_FALSE(setup_dictionaryForKey(kReply, "list"));
  EXPECT_FALSE(setup_arrayForKey(kReply, "info"));
}

TEST(SetupJsonLookupTest, NumbersAndBooleansReadAsEachOther) {
  EXPECT_EQ(setup_integerForKey(kReply, "on", 5), 1);
  // 2.7 loses its fraction and is not rounded up to 3.
  EXPECT_EQ(setup_integerForKey(kReply, "ratio"), 2);
  EXPECT_EQ(setup_uintegerForKey(kReply, "port"), 8008u);
  EXPECT_EQ(setup_doubleForKey(kReply, "port"), 8008.0);
  EXPECT_TRUE(setup_boolForKey(kReply, "port"));
  // The default is true here, so a false result can only come from the stored value.
  EXPECT_FALSE(setup_boolForKey(kReply, "zero", true));
  EXPECT_FALSE(setup_boolForKey(kReply, "off", true));
  EXPECT_FALSE(setup_boolForKey(kReply, "half", true)) << "only the integral part counts";
  EXPECT_EQ(setup_dictionaryForKey(kReply, "info"), Json::parse(R"({"a": 1})"));
  EXPECT_EQ(setup_arrayForKey(kReply, "list"), Json::parse("[1, 2]"));
}

TEST(SetupJsonLookupTest, WritesBuildTheBody) {
  Json body;
  setup_setStringValue(body, "Den", "name");
  setup_setIntegerValue(body, -1, "offset");
  setup_setUIntegerValue(body, 8u, "count");
  setup_setDoubleValue(body, 0.5, "ratio");
  setup_setBoolValue(body, true, "enabled");
  setup_setStringValue(body, "x", "gone");
  // Setting std::nullopt removes the key written just before, so "gone" is absent from the output
  // instead of null.
  setup_setStringValue(body, std::nullopt, "gone");
  // The comparison is on text, so it also fixes the order of the keys to the order in which they
  // were written.
  EXPECT_EQ(platform::writeJson(body),
            R"({"name":"Den","offset":-1,"count":8,"ratio":0.5,"enabled":true})");
}

}  // namespace
