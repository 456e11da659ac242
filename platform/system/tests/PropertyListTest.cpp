/*
 * Tests the conversion between property lists and Json in both directions. Reading is checked
 * against a fixed binary list from elsewhere, against XML and against this writer's own output, so
 * that an error shared by reader and writer would still show. The rest covers refusals: damaged or
 * foreign input, values a list can't hold, and dictionary keys that are not text, which a helper
 * produces by patching written bytes.
 */
#include "platform/system/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace platform {
namespace {

// Takes two digits at a time, so "0a1" gives the single byte 10 and the odd digit at the end is
// ignored. A character that is no hex digit at the start of a pair makes stoi throw.
std::vector<std::uint8_t> fromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// Written by another property-list implementation: {"Data": {"Version-1": {"n": 7}},
// "Metadata": {"LastChangeCount": -1, "LastChangeTimestamp": 1.5, "Owner": "com.example.app"},
// "big": 2^40, "blob": <00 01 ff>, "flags": [true, false], "when": 2001-01-01 00:01:40 UTC}.
constexpr std::string_view kForeignBinary =
    "62706c6973743030d6010203040506070c131415185444617461584d657461646174615362696754626c6f6255"
    "666c616773547768656ed108095956657273696f6e2d31d10a0b516e1007d30d0e0f1011125f100f4c61737443"
    "68616e6765436f756e745f10134c6173744368616e676554696d657374616d70554f776e657213ffffffffffff"
    "ffff233ff80000000000005f100f636f6d2e6578616d706c652e617070130000010000000000430001ffa21617"
    "090833405900000000000008151a23272c32373a4447494b52647a808992a4adb1b4b5b60000000000000101"
    "0000000000000019000000000000000000000000000000bf";

TEST(PropertyListTest, ReadsABinaryListOfAnotherWriter) {
  const auto value = PropertyList::read(fromHex(kForeignBinary));
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["Data"]["Version-1"]["n"], 7);
  EXPECT_EQ((*value)["Metadata"]["LastChangeCount"], -1);
  EXPECT_EQ((*value)["Metadata"]["LastChangeTimestamp"], 1.5);
  EXPECT_EQ((*value)["Metadata"]["Owner"], "com.example.app");
  // 2^40 needs more than 32 bits, so this catches a reader that narrows integers.
  EXPECT_EQ((*value)["big"], 1099511627776LL);
  EXPECT_EQ((*value)["blob"], Json::binary({0, 1, 255}));
  EXPECT_EQ((*value)["flags"], Json::array({true, false}));
  // Dates in a binary list count seconds from the start of 2001, while the reader gives seconds
  // since 1970: 978307200 for that day plus the 100 seconds of 00:01:40.
  EXPECT_DOUBLE_EQ((*value)["when"].get<double>(), 978307300.0);
}

TEST(PropertyListTest, WritesBinaryThatReadsBackTheSame) {
  // Picks values that are easily lost: a negative integer, a fraction, an empty string, text
  // outside ASCII, zero bytes and an empty dictionary.
  const Json value = {
      {"Metadata", {{"Owner", "com.example.app"}, {"LastChangeCount", -3}, {"Stamp", 12.25}}},
      {"Data", {{"Version-1", {{"com.example.flag", 1}, {"list", {"a", "", "ü"}}}}}},
      {"blob", Json::binary({0, 0, 7})},
      {"empty", Json::object()},
      {"yes", true}};
  const auto bytes = PropertyList::writeBinary(value);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "bplist00");
  const auto back = PropertyList::read(*bytes);
  ASSERT_TRUE(back);
  EXPECT_TRUE(jsonEquivalent(*back, value)) << back->dump();
}

TEST(PropertyListTest, ReadsXmlAndRefusesWhatIsNoList) {
  // The same read call takes XML and binary, so the format is recognised from the bytes.
  const auto xml = PropertyList::read(
      bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
              "<string>frame 1</string><integer>-5</integer><real>0.5</real></array></plist>"));
  ASSERT_TRUE(xml);
  EXPECT_EQ(*xml, Json::array({"frame 1", -5, 0.5}));

  EXPECT_FALSE(PropertyList::read({}));
  EXPECT_FALSE(PropertyList::read(bytesOf("not a property list")));
  auto truncated = fromHex(kForeignBinary);
  // A binary list ends in a trailer of 32 bytes that locates its tables, so losing the last 20
  // leaves the objects in place but nothing to find them by.
  truncated.resize(truncated.size() - 20);
  EXPECT_FALSE(PropertyList::read(truncated));
}

// A binary list of the value whose one-character text key "#" is turned into the integer 5 (both
// objects take two bytes).
std::vector<std::uint8_t> withNumericKey(const Json& value) {
  // The value must be one that can be written, since the result is used without a check.
  auto bytes = *PropertyList::writeBinary(value);
  const std::uint8_t key[] = {0x51, '#'};
  // Only the first match is patched, so the value should hold "#" once, as the key. The check is
  // an EXPECT with its own branch because an ASSERT can't be used in a function that returns a
  // value.
  const auto found = std::search(bytes.begin(), bytes.end(), std::begin(key), std::end(key));
  EXPECT_NE(found, bytes.end());
  if (found != bytes.end()) {
    // 0x51 starts a one-character text and 0x10 a one-byte integer. As the size stays the same,
    // the offsets stored in the list remain right.
    found[0] = 0x10;
    found[1] = 5;
  }
  return bytes;
}

TEST(PropertyListTest, FindsDictionaryKeysThatAreNotText) {
  const auto numeric = withNumericKey({{"Data", {{"#", "v"}}}, {"Metadata", Json::object()}});
  // Reading refuses the whole list for one such key, and the second call tells this cause apart
  // from plain damage. The key is found in a nested dictionary as well as at the top.
  EXPECT_FALSE(PropertyList::read(numeric));
  EXPECT_TRUE(PropertyList::hasNonTextKey(numeric));
  EXPECT_TRUE(PropertyList::hasNonTextKey(withNumericKey({{"#", 1}})));

  EXPECT_FALSE(PropertyList::hasNonTextKey(fromHex(kForeignBinary)));
  EXPECT_FALSE(PropertyList::hasNonTextKey(*PropertyList::writeBinary({{"#", {{"a", 1}}}})));
  EXPECT_FALSE(PropertyList::hasNonTextKey({}));
  EXPECT_FALSE(PropertyList::hasNonTextKey(bytesOf("<plist><dict><key>a</key></dict></plist>")));
  // Damaged tables are not read past their ends.
  for (std::size_t cut = 1; cut < numeric.size(); cut += 3) {
    // Each round spoils one byte, counted from the end, and then cuts the list off just before it.
    // The first result may be either, as the flipped byte may not matter; what counts is that the
    // call returns. A shortened list must give false.
    auto damaged = numeric;
    damaged[damaged.size() - cut] ^= 0xff;
    PropertyList::hasNonTextKey(damaged);
    damaged.resize(numeric.size() - cut);
    EXPECT_FALSE(PropertyList::hasNonTextKey(damaged));
  }
}

TEST(PropertyListTest, RefusesToWriteWhatAListCannotHold) {
  // A list has no null, its text here may not contain a zero character, and 2^63 is one more than
  // the largest signed 64-bit integer. The explicit length of 3 keeps the zero character, at which
  // the literal would otherwise end. The -1 shows that negative numbers are accepted.
  EXPECT_FALSE(PropertyList::writeBinary(Json{{"key", nullptr}}));
  EXPECT_FALSE(PropertyList::writeBinary(Json::array({std::string("a\0b", 3)})));
  EXPECT_FALSE(PropertyList::writeBinary(Json(std::uint64_t{1} << 63)));
  EXPECT_TRUE(PropertyList::writeBinary(Json(std::int64_t{-1})));
}

}  // namespace
}  // namespace platform
