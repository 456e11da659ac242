/*
 * Pins down how typed values are read from and written to JSON objects. A read gives the caller's
 * default, or zero or nothing without one, when the key is missing or holds an unsuitable type;
 * writes change the object in place.
 */
#include "SDK/Framework/Classes/PLXTypedValueLookup.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

// Numbers and booleans convert into each other, so true reads as 1 and 2.7 is cut to 2, but the
// text "5" gives the default 7.
TEST(PLXTypedValueLookupTest, ReadsNeverConvertText) {
  EXPECT_EQ(plx_integerForKey(Json::parse(R"({"n": "5"})"), "n", 7), 7);
  EXPECT_EQ(plx_integerForKey(Json::parse(R"({"n": true})"), "n", 7), 1);
  EXPECT_EQ(plx_integerForKey(Json::parse(R"({"n": 2.7})"), "n"), 2);
  EXPECT_EQ(plx_stringForKey(Json::parse(R"({"s": 5})"), "s"), std::nullopt);
  EXPECT_EQ(plx_stringForKey(Json::parse(R"({"s": null})"), "s"), std::nullopt);
  EXPECT_EQ(plx_stringForKey(Json::parse(R"({"s": "v"})"), "s", "d"), "v");
  EXPECT_EQ(plx_doubleForKey(Json::object(), "d"), 0.0);
  EXPECT_EQ(plx_doubleForKey(Json::object(), "d", 3.5), 3.5);
  EXPECT_EQ(plx_uintegerForKey(Json::parse(R"({"u": null})"), "u", 4u), 4u);
  EXPECT_FALSE(plx_dictionaryForKey(Json::parse(R"({"o": [1]})"), "o"));
  EXPECT_TRUE(plx_arrayForKey(Json::parse(R"({"o": [1]})"), "o"));
}

TEST(PLXTypedValueLookupTest, ANonZeroNumberIsTrue) {
  const Json values = Json::parse(R"({"half": 0.5, "zero": 0, "yes": true, "text": "YES"})");
  EXPECT_TRUE(plx_boolForKey(values, "half"));
  // A stored zero wins over the default true; only an unusable value, like the text below, falls
  // back to it.
  EXPECT_FALSE(plx_boolForKey(values, "zero", true));
  EXPECT_TRUE(plx_boolForKey(values, "yes"));
  EXPECT_FALSE(plx_boolForKey(values, "text"));
  EXPECT_TRUE(plx_boolForKey(values, "text", true));
}

TEST(PLXTypedValueLookupTest, NoStringRemovesTheKey) {
  Json message = Json::parse(R"({"type": "LOAD", "sessionId": "s"})");
  plx_setStringValue(message, std::nullopt, "sessionId");
  plx_setIntegerValue(message, 3, "requestId");
  plx_setUIntegerValue(message, 1u, "mediaSessionId");
  plx_setDoubleValue(message, 1.25, "currentTime");
  plx_setBoolValue(message, false, "autoplay");
  // The removed session ID leaves no null behind, and new keys follow in the order they were set.
  EXPECT_EQ(
      platform::writeJson(message),
      R"({"type":"LOAD","requestId":3,"mediaSessionId":1,"currentTime":1.25,"autoplay":false})");
}

}  // namespace
