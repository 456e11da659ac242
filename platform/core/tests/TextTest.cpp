/*
 * Pins ASCII-only helpers: lowercasing leaves bytes above 0x7F alone, as the two UTF-8 bytes of a
 * capital A umlaut show, and a character that is no hex digit gives -1.
 */
#include "platform/core/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextTest, AsciiHelpers) {
  EXPECT_EQ(platform::asciiLowercased("Content-TYPE \xC3\x84"), "content-type \xC3\x84");
  EXPECT_TRUE(platform::equalsIgnoringAsciiCase("ETag", "etag"));
  EXPECT_FALSE(platform::equalsIgnoringAsciiCase("ETag", "etags"));
  EXPECT_EQ(platform::trimmedAsciiWhitespace(" \t value \r\n"), "value");
  EXPECT_EQ(platform::trimmedAsciiWhitespace(" \t "), "");
  EXPECT_EQ(platform::hexDigitValue('7'), 7);
  EXPECT_EQ(platform::hexDigitValue('b'), 11);
  EXPECT_EQ(platform::hexDigitValue('F'), 15);
  EXPECT_EQ(platform::hexDigitValue('g'), -1);
}

}  // namespace
