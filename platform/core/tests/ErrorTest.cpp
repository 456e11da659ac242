/*
 * Checks the platform's error value from the outside: the two texts it builds when it is given no
 * description, the details attached through make and withUserInfoValue, and what counts as equal.
 * Each test builds its own errors.
 */
#include "platform/core/Error.h"

#include <gtest/gtest.h>

namespace {

using platform::Error;

TEST(ErrorTest, DefaultDescriptionNamesDomainAndCode) {
  const Error error("SomeDomain", 7);
  EXPECT_EQ(error.localizedDescription(),
            "The operation couldn\u2019t be completed. (SomeDomain error 7.)");
  EXPECT_EQ(error.description(),
            "Error Domain=SomeDomain Code=7 \"The operation couldn\u2019t be completed. "
            "(SomeDomain error 7.)\"");
  EXPECT_FALSE(error.underlyingError());
  EXPECT_FALSE(error.localizedFailureReason());
}

TEST(ErrorTest, CarriesDescriptionUnderlyingErrorAndCustomKeys) {
  const Error cause = Error::make("Inner", -1001, "timed out");
  // The calls are chained on the result of make, so the outer error must keep its text and its
  // cause while it gains the two extra entries.
  const Error error = Error::make("Outer", 2, "failed", cause)
                          .withUserInfoValue("FailedOperationKey", 42)
                          .withUserInfoValue(Error::kLocalizedFailureReasonKey, std::string("why"));
  EXPECT_EQ(error.localizedDescription(), "failed");
  EXPECT_EQ(error.localizedFailureReason(), "why");
  ASSERT_TRUE(error.underlyingError());
  EXPECT_EQ(error.underlyingError()->code(), -1001);
  EXPECT_EQ(error.underlyingError()->localizedDescription(), "timed out");
  ASSERT_NE(error.userInfoValue<int>("FailedOperationKey"), nullptr);
  EXPECT_EQ(*error.userInfoValue<int>("FailedOperationKey"), 42);
  // The entry was stored as an int, so asking for it as a string gives null and not a converted
  // "42".
  EXPECT_EQ(error.userInfoValue<std::string>("FailedOperationKey"), nullptr);
}

TEST(ErrorTest, EqualityIsDomainAndCode) {
  EXPECT_EQ(Error::make("D", 1, "a"), Error::make("D", 1, "b"));
  EXPECT_NE(Error("D", 1), Error("D", 2));
  EXPECT_NE(Error("D", 1), Error("E", 1));
}

}  // namespace
