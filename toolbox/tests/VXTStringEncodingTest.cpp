/*
 * Checks encoders that turn bytes into text over an alphabet whose size is a power of two, and
 * back again. Fixed vectors and short examples pin down the ready-made alphabets. Further tests
 * cover what the decoder tolerates, which alphabets are refused, padding and ignored characters. A
 * final sweep with random data covers each alphabet size. Decoding reports bad input by returning
 * no value, whereas a bad alphabet gives a null encoder.
 */
#include "toolbox/VXTStringEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "toolbox/tests/ToolboxTestSupport.h"

using namespace std::literals;

namespace {

using Encoding = std::shared_ptr<VXTStringEncoding>;

using toolboxtest::bytes;

struct Vector {
  std::string plain;
  std::string encoded;
};

// The test vectors of RFC 4648, section 10.
void expectVectors(const Encoding& encoding, const std::vector<Vector>& vectors) {
  // Each pair is checked in both directions, so an error in the encoder can't be hidden by a
  // matching one in the decoder.
  for (const auto& v : vectors) {
    EXPECT_EQ(encoding->encodeString(v.plain), v.encoded) << v.plain;
    EXPECT_EQ(encoding->stringByDecoding(v.encoded), v.plain) << v.encoded;
  }
}

TEST(VXTStringEncodingTest, Rfc4648Vectors) {
  expectVectors(VXTStringEncoding::rfc4648Base64StringEncoding(), {{"", ""},
                                                                   {"f", "Zg=="},
                                                                   {"fo", "Zm8="},
                                                                   {"foo", "Zm9v"},
                                                                   {"foob", "Zm9vYg=="},
                                                                   {"fooba", "Zm9vYmE="},
                                                                   {"foobar", "Zm9vYmFy"}});
  expectVectors(VXTStringEncoding::rfc4648Base32StringEncoding(), {{"", ""},
                                                                   {"f", "MY======"},
                                                                   {"fo", "MZXQ===="},
                                                                   {"foo", "MZXW6==="},
                                                                   {"foob", "MZXW6YQ="},
                                                                   {"fooba", "MZXW6YTB"},
                                                                   {"foobar", "MZXW6YTBOI======"}});
  expectVectors(VXTStringEncoding::rfc4648Base32HexStringEncoding(),
                {{"", ""},
                 {"f", "CO======"},
                 {"fo", "CPNG===="},
                 {"foo", "CPNMU==="},
                 {"foob", "CPNMUOG="},
                 {"fooba", "CPNMUOJ1"},
                 {"foobar", "CPNMUOJ1E8======"}});
  expectVectors(VXTStringEncoding::hexStringEncoding(),
                {{"", ""}, {"f", "66"}, {"fo", "666F"}, {"foobar", "666F6F626172"}});
}

TEST(VXTStringEncodingTest, PresetExamples) {
  const auto base64 = VXTStringEncoding::rfc4648Base64StringEncoding();
  EXPECT_EQ(base64->encodeString("abc"), "YWJj");
  EXPECT_EQ(base64->encodeString("ab"), "YWI=");
  EXPECT_EQ(base64->encodeString("a"), "YQ==");
  EXPECT_EQ(VXTStringEncoding::rfc4648Base32StringEncoding()->encodeString("a"), "ME======");
  // The sv suffix keeps the leading zero byte; a view made from the bare literal would end before
  // it.
  EXPECT_EQ(VXTStringEncoding::hexStringEncoding()->encode(bytes("\x00\xff"sv)), "00FF");
  EXPECT_EQ(VXTStringEncoding::binaryStringEncoding()->encode(bytes("\x05")), "00000101");
  // The bytes fb ff split into the six-bit groups 111110, 111111 and 1111 filled up with 00, that
  // is 62, 63 and 60. Only 62 and 63 differ between the two alphabets: "-" and "_" here, "+" and
  // "/" below.
  EXPECT_EQ(VXTStringEncoding::rfc4648Base64WebsafeStringEncoding()->encode(bytes("\xfb\xff")),
            "-_8=");
  EXPECT_EQ(base64->encode(bytes("\xfb\xff")), "+/8=");
}

TEST(VXTStringEncodingTest, DecodeAcceptsAndRejects) {
  const auto base64 = VXTStringEncoding::rfc4648Base64StringEncoding();
  const auto hex = VXTStringEncoding::hexStringEncoding();
  const auto crockford = VXTStringEncoding::crockfordBase32StringEncoding();
  struct Case {
    Encoding encoding;
    std::string text;
    std::optional<std::string> decoded;
  };
  // Bits left over after the last whole byte must be zero. "YR" holds 011000 010001: the first
  // eight bits make "a" and the remaining 0001 rejects the text. A lone "A" is six zero bits, so
  // it decodes to nothing without being an error. The text with an embedded zero byte is given its
  // length explicitly, or it would end at that byte.
  const std::vector<Case> cases = {
      {base64, "YWI", "ab"},           // padding is never required
      {base64, "YWI==", "ab"},         // and its count is not checked
      {base64, "YW=I", std::nullopt},  // data after padding
      {base64, "YR==", std::nullopt},  // non-zero leftover bits
      {base64, "A", ""},               // leftover zero bits are accepted
      {base64, "YW Jj", std::nullopt},
      {base64, "YWJj\xc3\xa9", std::nullopt},  // non-ASCII
      {base64, std::string("YW\0j", 4), std::nullopt},
      {base64, "Zm9vYmFy", "foobar"},
      {base64, "Zm9v!mFy", std::nullopt},  // failure inside a whole block
      {hex, "ff", "\xff"},
      {hex, "FF", "\xff"},
      {hex, "0g", std::nullopt},
      {crockford, "O1", crockford->stringByDecoding("01")},
      {crockford, "u0", std::nullopt},
      {VXTStringEncoding::binaryStringEncoding(), "00000101", "\x05"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.encoding->stringByDecoding(c.text), c.decoded) << c.text;
}

TEST(VXTStringEncodingTest, AlphabetRules) {
  // Three characters are not a power of two, and a single one can't carry a bit.
  EXPECT_EQ(VXTStringEncoding::stringEncodingWithString("abc"), nullptr);
  EXPECT_EQ(VXTStringEncoding::stringEncodingWithString("a"), nullptr);
  // From here the length of four is valid, so the refusals come from the repeated "a" and then
  // from the non-ASCII bytes.
  EXPECT_EQ(VXTStringEncoding::stringEncodingWithString("abca"), nullptr);
  EXPECT_EQ(VXTStringEncoding::stringEncodingWithString("ab\xc3\xa9"), nullptr);
  // All 128 ASCII characters form the largest possible alphabet. Doubling it gives 256, again a
  // power of two, but each character then occurs twice.
  std::string all128;
  for (int i = 0; i < 128; ++i) all128 += static_cast<char>(i);
  EXPECT_NE(VXTStringEncoding::stringEncodingWithString(all128), nullptr);
  EXPECT_EQ(VXTStringEncoding::stringEncodingWithString(all128 + all128), nullptr);
  // The description shows the alphabet's size and then its characters as hex bytes, four to a
  // group.
  EXPECT_EQ(VXTStringEncoding::hexStringEncoding()->description(),
            "<Base16 StringEncoder: <30313233 34353637 38394142 43444546>>");
}

TEST(VXTStringEncodingTest, EmptyDataEncodesEmptyWithOrWithoutPadding) {
  const auto base64 = VXTStringEncoding::rfc4648Base64StringEncoding();
  // No data means no padding either: the result is empty, not a block of "=".
  EXPECT_EQ(base64->encode({}), "");
  base64->setDoPad(false);
  EXPECT_EQ(base64->encode({}), "");
  EXPECT_EQ(base64->encodeString("a"), "YQ");
}

TEST(VXTStringEncodingTest, IgnoredCharactersAreSkipped) {
  const auto base64 = VXTStringEncoding::rfc4648Base64StringEncoding();
  // Ignored characters may stand inside the text as well as after it. Without this call they would
  // make decoding fail, as the space in "YW Jj" does above.
  base64->ignoreCharacters(" \r\n");
  EXPECT_EQ(base64->stringByDecoding("Zm9v\r\nYmFy \n"), "foobar");
}

TEST(VXTStringEncodingDeathTest, IgnoringMappedCharacterAsserts) {
  const auto base64 = VXTStringEncoding::rfc4648Base64StringEncoding();
  // "A" already stands for a value in this alphabet, so ignoring it would be ambiguous. The
  // assertion ends the process, which is why this runs as a death test.
  EXPECT_DEATH(base64->ignoreCharacters("A"), "Character already mapped");
}

// Every alphabet size round-trips every length through the block path and the tail path.
TEST(VXTStringEncodingTest, RoundTripEverySizeAndLength) {
  // The fixed seed repeats the same alphabet and data on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::string alphabet;
  for (int i = 0; i < 128; ++i) alphabet += static_cast<char>(i);
  std::shuffle(alphabet.begin(), alphabet.end(), random);
  for (std::size_t size = 2; size <= 128; size *= 2) {
    for (const bool pad : {false, true}) {
      const auto encoding = VXTStringEncoding::stringEncodingWithString(alphabet.substr(0, size));
      ASSERT_NE(encoding, nullptr);
      // The padding character must not be part of the alphabet. With 128 characters "=" is bound
      // to be in it, so that size runs unpadded in both passes.
      if (pad && alphabet.substr(0, size).find('=') == std::string::npos) {
        encoding->setPaddingChar('=');
        encoding->setDoPad(true);
      }
      // The longest whole block is seven bytes, for the 128-character alphabet with its seven bits
      // per character. Lengths up to 39 therefore cover several blocks with every possible
      // remainder.
      for (std::size_t length = 0; length < 40; ++length) {
        std::vector<std::uint8_t> data(length);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        const std::string text = encoding->encode(data);
        EXPECT_EQ(encoding->decode(text), data) << size << " " << length;
      }
    }
  }
}

}  // namespace
