/*
 * Checks the lenient readers that take a pointer to a JSON value and give a typed result or
 * nothing. A lookup by key comes first and its pointer goes straight into a reader, so a null
 * pointer for a missing key has to be accepted there.
 */
#include "platform/core/JsonLookup.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using platform::Json;

// "big" is 2^64 - 1, the top of an unsigned 64-bit integer, and "huge" lies beyond the range of
// any integer type used here.
const Json kValues = Json::parse(R"({
  "text": "5", "int": 7, "negative": -3, "fraction": 2.7, "negativeFraction": -2.7,
  "huge": 1e300, "big": 18446744073709551615, "yes": true, "no": false, "zero": 0,
  "half": 0.5, "null": null, "object": {"a": 1}, "array": [1]
})");

const Json* at(const char* key) {
  return platform::jsonValueForKey(kValues, key);
}

TEST(JsonLookupTest, NumbersAndBooleansReadAsEachOtherAndNothingElseConverts) {
  EXPECT_EQ(platform::jsonInteger(at("int")), 7);
  EXPECT_EQ(platform::jsonInteger(at("yes")), 1);
  // Fractions are cut towards zero: -2.7 gives -2, where rounding down would give -3.
  EXPECT_EQ(platform::jsonInteger(at("fraction")), 2);
  EXPECT_EQ(platform::jsonInteger(at("negativeFraction")), -2);
  EXPECT_EQ(platform::jsonInteger(at("huge")), LONG_MAX);
  EXPECT_EQ(platform::jsonUnsignedInteger(at("big")), ULONG_MAX);
  // A negative number wraps around instead of stopping at zero, so -3 reads as ULONG_MAX - 2.
  EXPECT_EQ(platform::jsonUnsignedInteger(at("negative")), static_cast<unsigned long>(-3L));
  EXPECT_EQ(platform::jsonDouble(at("no")), 0.0);
  EXPECT_EQ(platform::jsonDouble(at("fraction")), 2.7);
  EXPECT_EQ(platform::jsonBool(at("zero")), false);
  // One half is true although it would be 0 as an integer, so the value must be compared with zero
  // before anything is cut off.
  EXPECT_EQ(platform::jsonBool(at("half")), true);
  EXPECT_EQ(platform::jsonBool(at("negative")), true);
  for (const char* key : {"text", "null", "object", "array", "missing"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(platform::jsonInteger(at(key)));
    EXPECT_FALSE(platform::jsonUnsignedInteger(at(key)));
    EXPECT_FALSE(platform::jsonDouble(at(key)));
    EXPECT_FALSE(platform::jsonBool(at(key)));
  }
}

TEST(JsonLookupTest, TextObjectsAndArraysOnlyFromTheirOwnKind) {
  EXPECT_EQ(platform::jsonString(at("text")), "5");
  EXPECT_FALSE(platform::jsonString(at("int")));
  EXPECT_FALSE(platform::jsonString(at("null")));
  EXPECT_EQ(platform::jsonObject(at("object")), Json::parse(R"({"a": 1})"));
  EXPECT_FALSE(platform::jsonObject(at("array")));
  EXPECT_EQ(platform::jsonArray(at("array")), Json::parse("[1]"));
  EXPECT_FALSE(platform::jsonArray(at("object")));
  EXPECT_EQ(platform::jsonValueForKey(Json::parse("[1]"), "a"), nullptr);
}

TEST(JsonLookupTest, SettingNothingRemovesTheKey) {
  Json object;
  platform::jsonSetValueForKey(object, "a", Json(1));
  platform::jsonSetValueForKey(object, "b", Json("x"));
  platform::jsonSetValueForKey(object, "a", std::nullopt);
  EXPECT_EQ(object, Json::parse(R"({"b": "x"})"));
}

}  // namespace
