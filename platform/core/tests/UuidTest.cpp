/*
 * Checks that Uuid makes random values, reads and writes their text form, and turns malformed text
 * away.
 */
#include "platform/core/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using platform::Uuid;

TEST(UuidTest, RandomIsUpperCaseVersion4TextAndUnique) {
  // The fixed 4 is the version digit; the digit after the third dash is 8, 9, A or B because the
  // variant's top two bits are binary 10.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string text = Uuid::random().string();
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(UuidTest, ParsesEitherCaseAndWritesUpperCase) {
  const auto parsed = Uuid::parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->string(), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
  EXPECT_EQ(parsed->bytes()[0], 0x0A);
  EXPECT_EQ(parsed->bytes()[15], 0xF9);
  EXPECT_EQ(Uuid::parse(parsed->string()), parsed);
}

TEST(UuidTest, RejectsMalformedText) {
  // Apart from the first three, the entries have the right length of 36, so a length check alone
  // would not reject them.
  for (const char* text :
       {"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F90",
        "0A1B2C3D4E5F-6071-8293-A4B5C6D7E8F9-", "0A1B2C3D-4E5F-6071-8293_A4B5C6D7E8F9",
        "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG", "{A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}) {
    EXPECT_FALSE(Uuid::parse(text)) << text;
  }
}

}  // namespace
