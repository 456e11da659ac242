/*
 * Checks the Base64 encoder and decoder against fixed pairs, a list of malformed texts and round
 * trips. The decoder reports bad text as std::nullopt, which differs from the empty data that an
 * empty text gives.
 */
#include "SetupLib/Source/SetupBase64.h"

#include <gtest/gtest.h>

#include "SetupLib/Source/tests/SetupLibTestSupport.h"

namespace {

using setuptest::bytes;

TEST(SetupBase64Test, EncodesWithPaddingAndNoLineBreaks) {
  EXPECT_EQ(setup_base64EncodedString(bytes("")), "");
  EXPECT_EQ(setup_base64EncodedString(bytes("f")), "Zg==");
  EXPECT_EQ(setup_base64EncodedString(bytes("fo")), "Zm8=");
  EXPECT_EQ(setup_base64EncodedString(bytes("foo")), "Zm9v");
  // The bits of fb ff bf split into the values 62, 63, 62, 63, so both non-alphanumeric characters
  // of the alphabet appear.
  EXPECT_EQ(setup_base64EncodedString(std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}), "+/+/");
  // 60 bytes make 20 groups of 4 characters; any line break would push the size above 80.
  EXPECT_EQ(setup_base64EncodedString(std::vector<std::uint8_t>(60, 0)).size(), 80u);
}

TEST(SetupBase64Test, DecodesValidTextSkippingWhiteSpaceAnywhere) {
  EXPECT_EQ(setup_base64DecodedData(""), bytes(""));
  EXPECT_EQ(setup_base64DecodedData("Zg=="), bytes("f"));
  EXPECT_EQ(setup_base64DecodedData("Zm8="), bytes("fo"));
  EXPECT_EQ(setup_base64DecodedData("Zm9vYmFy"), bytes("foobar"));
  EXPECT_EQ(setup_base64DecodedData(" Zm\t9v\r\nY\vm\fF y "), bytes("foobar"));
  EXPECT_EQ(setup_base64DecodedData("+/+/"), (std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}));
}

// Covers missing or surplus padding, data after padding, and the URL variant's "-" and "_".
TEST(SetupBase64Test, RejectsEverythingElse) {
  for (const char* text : {"Zm9", "Zm9vY", "Zm9v!", "Zm-v", "Zm9v\xc3\xa9", "Zg===", "Z===", "====",
                           "Zg=a", "Zg==Zm9v", "Z=g=", "Zm8=Zg==", "Zg=", "-_-_", "Zm9vYmFy="})
    EXPECT_EQ(setup_base64DecodedData(text), std::nullopt) << text;
}

TEST(SetupBase64Test, RoundTripsEveryByte) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  for (size_t length = 0; length <= 5; ++length) {
    // Takes the last bytes, such as fe ff for length 2, so that lengths 0 to 5 meet each padding
    // case with high byte values.
    const std::vector<std::uint8_t> slice(all.end() - static_cast<long>(length), all.end());
    EXPECT_EQ(setup_base64DecodedData(setup_base64EncodedString(slice)), slice);
  }
  EXPECT_EQ(setup_base64DecodedData(setup_base64EncodedString(all)), all);
}

}  // namespace
