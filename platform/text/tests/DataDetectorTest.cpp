/*
 * Checks which links, email addresses and phone numbers a detector finds, and where. The table
 * tests pass each text through found, which joins the matched text to the resulting URL or number,
 * so one comparison covers both range and value. The last test looks at the ranges themselves and
 * at how the kinds combine.
 */
#include "platform/text/DataDetector.h"

#include <gtest/gtest.h>

#include "platform/text/Utf16.h"
#include "platform/text/tests/TextTestSupport.h"

namespace platform {
namespace {

constexpr TextCheckingTypes kLinks = textCheckingTypes(TextCheckingType::Link);
constexpr TextCheckingTypes kPhones = textCheckingTypes(TextCheckingType::PhoneNumber);

// Each match as "<matched text>=<url or number>".
std::vector<std::string> found(const DataDetector& detector, std::string_view utf8) {
  const std::u16string text = utf16FromUtf8(utf8);
  std::vector<std::string> matches;
  for (const TextCheckingResult& result : detector.matches(text)) {
    // Ranges count UTF-16 units, so the match is cut from the UTF-16 text before it is converted
    // back. The same numbers applied to the UTF-8 bytes would be off after a non-ASCII character.
    const std::string matched = utf8FromUtf16(
        std::u16string_view(text).substr(result.range().location, result.range().length));
    matches.push_back(matched + "=" +
                      (result.resultType() == TextCheckingType::Link
                           ? result.url()->absoluteString()
                           : "tel " + result.phoneNumber()));
  }
  return matches;
}

TEST(DataDetectorTest, FindsLinksAndEmailAddresses) {
  struct Case {
    const char* text;
    std::vector<std::string> matches;
  };
  const Case cases[] = {
      {"see http://example.com/a?b=c#d now",
       {"http://example.com/a?b=c#d=http://example.com/a?b=c#d"}},
      {"HTTPS://Example.com.", {"HTTPS://Example.com=https://Example.com"}},
      {"MAILTO:Help@Example.org", {"MAILTO:Help@Example.org=mailto:Help@Example.org"}},
      {"(ftp://files.example.org/x)", {"ftp://files.example.org/x=ftp://files.example.org/x"}},
      {"wiki: https://en.example.org/Foo_(bar), ok",
       {"https://en.example.org/Foo_(bar)=https://en.example.org/Foo_(bar)"}},
      {"go to www.example.co.uk!", {"www.example.co.uk=http://www.example.co.uk"}},
      {"example.com/path:8 and example.net:8080/x",
       {"example.com/path:8=http://example.com/path:8",
        "example.net:8080/x=http://example.net:8080/x"}},
      {"Mail jane.doe+tv@mail.example.com, or mailto:help@example.org.",
       {"jane.doe+tv@mail.example.com=mailto:jane.doe+tv@mail.example.com",
        "mailto:help@example.org=mailto:help@example.org"}},
      // Not links: unknown schemes, file names, bare words, a host without a top-level domain.
      {"javascript://x gopher://y setup.py e.g. x@y localhost:8080 foo.bar", {}},
  };
  const DataDetector detector(kLinks);
  for (const Case& c : cases) EXPECT_EQ(found(detector, c.text), c.matches) << c.text;
}

TEST(DataDetectorTest, FindsPhoneNumbers) {
  struct Case {
    const char* text;
    std::vector<std::string> matches;
  };
  // Numbers are reported as written, with their spaces and punctuation. Seven digits are enough in
  // "5551234", six are too few in "123-456", and a run of sixteen is too many.
  const Case cases[] = {
      {"Call (555) 123-4567 today", {"(555) 123-4567=tel (555) 123-4567"}},
      {"+1 650 253 0000.", {"+1 650 253 0000=tel +1 650 253 0000"}},
      {"tel 555.123.4567, or 5551234", {"555.123.4567=tel 555.123.4567", "5551234=tel 5551234"}},
      {"+44 20 7946 0958 and 030-1234567",
       {"+44 20 7946 0958=tel +44 20 7946 0958", "030-1234567=tel 030-1234567"}},
      // Too few or too many digits, dates, decimals, and digits inside words.
      {"123-456, 2014-05-06, 06.05.2014, 3.14159265, 1234567890123456, abc5551234, 5551234x", {}},
  };
  const DataDetector detector(kPhones);
  for (const Case& c : cases) EXPECT_EQ(found(detector, c.text), c.matches) << c.text;
}

TEST(DataDetectorTest, KindsCombineInTextOrderAndRangesCountUtf16Units) {
  // The emoji before the link takes two code units.
  const std::u16string text = u"\U0001F4FA 555-123-4567 x.com/5551234567 \u00E9t\u00E9";
  // The emoji fills indexes 0 and 1 and a space index 2, so the number starts at 3. Its 12 units
  // and another space put the link at 16.
  const auto all = DataDetector(kLinks | kPhones).matches(text);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].resultType(), TextCheckingType::PhoneNumber);
  EXPECT_EQ(all[0].range(), (TextRange{3, 12}));
  EXPECT_EQ(all[1].resultType(), TextCheckingType::Link);
  EXPECT_EQ(all[1].range(), (TextRange{16, 16})) << "the digits in the link are no phone number";
  EXPECT_TRUE(DataDetector(textCheckingTypes(TextCheckingType::Address)).matches(text).empty())
      << "addresses are not detected";
  // Without phone numbers among the kinds, the link is the one match left in the same text.
  EXPECT_EQ(DataDetector(kLinks).matches(text).size(), 1u);
}

}  // namespace
}  // namespace platform
