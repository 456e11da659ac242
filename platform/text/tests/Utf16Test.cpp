/*
 * Checks the conversions between UTF-8 and UTF-16, then the map from UTF-8 bytes back to UTF-16
 * indexes when controls are inserted between pieces of the text.
 */
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

#include "internal/Utf8IndexMap.h"

namespace platform {
namespace {

TEST(Utf16Test, ConvertsBothWaysAndReplacesMalformedInput) {
  EXPECT_EQ(utf16FromUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00E9\u20AC\U0001F600");
  EXPECT_EQ(utf8FromUtf16(u"a\u00E9\u20AC\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A truncated sequence, an overlong form and a lone surrogate.
  EXPECT_EQ(utf16FromUtf8("x\xE2\x82"), u"x\uFFFD\uFFFD");
  // Each rejected byte gives one U+FFFD, here as in the truncated case above.
  EXPECT_EQ(utf16FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(utf8FromUtf16(std::u16string(1, 0xD800) + u"z"), "\xEF\xBF\xBDz");
}

TEST(Utf8IndexMapTest, MapsBytesToUtf16IndexesAcrossInsertedControls) {
  const std::u16string text = u"xa\u00E9\U0001F600b";
  // Shapes text[1, 6) with an embedding around "é😀".
  Utf8IndexMap map(1);
  map.appendUtf16(text, 1, 1);
  map.appendInserted(u"\u202B");
  // Three units: é is one and the surrogate pair of 😀 is two, at indexes 3 and 4.
  map.appendUtf16(text, 2, 3);
  map.appendInserted(u"\u202C");
  map.appendUtf16(text, 5, 1);
  EXPECT_EQ(map.utf8(),
            "a\xE2\x80\xAB\xC3\xA9\xF0\x9F\x98\x80\xE2\x80\xAC"
            "b");

  struct Case {
    std::size_t byte;
    std::int32_t index;
    bool inserted;
  };
  // An inserted byte takes the index of the text after it (1 gives 2, 10 gives 5); a byte inside a
  // character takes the character's start (9 gives 3).
  const Case cases[] = {
      {0, 1, false}, {1, 2, true},  {3, 2, true},  {4, 2, false},  {5, 2, false},
      {6, 3, false}, {9, 3, false}, {10, 5, true}, {13, 5, false}, {14, 6, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map.utf16Index(c.byte), c.index) << "byte " << c.byte;
    EXPECT_EQ(map.isInserted(c.byte), c.inserted) << "byte " << c.byte;
  }
  // The way back skips inserted controls: index 2 gives byte 4, not 1.
  EXPECT_EQ(map.byteOffset(1), 0u);
  EXPECT_EQ(map.byteOffset(2), 4u);
  EXPECT_EQ(map.byteOffset(3), 6u);
  EXPECT_EQ(map.byteOffset(5), 13u);
  EXPECT_EQ(map.byteOffset(6), 14u);
}

}  // namespace
}  // namespace platform
