/*
 * Checks parsing, writing and comparing JSON through the platform's own functions. Parsing gives
 * an empty result on failure and can fill in an error for callers that pass one.
 */
#include "platform/core/Json.h"

#include <gtest/gtest.h>

namespace {

using platform::Json;

TEST(JsonTest, TopLevelMustBeArrayOrObjectUnlessFragmentsAllowed) {
  EXPECT_TRUE(platform::parseJson("{\"a\":1}"));
  EXPECT_TRUE(platform::parseJson(" [1, 2] "));
  std::optional<platform::Error> error;
  EXPECT_FALSE(platform::parseJson("5", false, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), platform::kJsonErrorDomain);
  EXPECT_TRUE(platform::parseJson("5", true));
  EXPECT_FALSE(platform::parseJson("{bad"));
  EXPECT_FALSE(platform::parseJson("\"\xff\xfe\""));
}

TEST(JsonTest, WritesCompactlyInInsertionOrder) {
  Json body;
  // The keys are added out of alphabetical order, so a writer that sorted them would put alpha
  // first and fail.
  body["zeta"] = 1;
  body["alpha"] = true;
  body["mid"] = "x";
  EXPECT_EQ(platform::writeJson(body), "{\"zeta\":1,\"alpha\":true,\"mid\":\"x\"}");
}

TEST(JsonTest, EquivalenceIgnoresKeyOrder) {
  EXPECT_TRUE(platform::jsonEquivalent(Json::parse("{\"a\":1,\"b\":[1,2]}"),
                                       Json::parse("{\"b\":[1,2],\"a\":1}")));
  // Only the order of keys is ignored; the order of array elements still counts.
  EXPECT_FALSE(platform::jsonEquivalent(Json::parse("[1,2]"), Json::parse("[2,1]")));
}

}  // namespace
