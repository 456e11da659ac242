#include "internal/SelectionText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Each encoding as the answer's type names it, and what of compound text's character sets is
// kept.
TEST(SelectionTextTest, TextIsReadByTheEncodingTheAnswerNames) {
  using E = SelectionEncoding;
  struct Case {
    const char* name;
    E encoding;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"latin-1", E::Latin1, "caf\xe9 \xa0\xff", "caf\xc3\xa9 \xc2\xa0\xc3\xbf"},
      {"utf-8", E::Utf8, "caf\xc3\xa9", "caf\xc3\xa9"},
      {"broken utf-8 repaired", E::Utf8, "caf\xe9", "caf\xef\xbf\xbd"},
      {"compound text starts in latin-1", E::CompoundText, "caf\xe9\n\tx", "caf\xc3\xa9\n\tx"},
      {"compound text's utf-8 stretch", E::CompoundText,
       "a\x1b%G\xe6\x97\xa5\xe6\x9c\xac\x1b%@\xe9", "a\xe6\x97\xa5\xe6\x9c\xac\xc3\xa9"},
      {"an unclosed utf-8 stretch", E::CompoundText, "\x1b%G\xc3\xa9", "\xc3\xa9"},
      {"another set on either half, then latin-1 again", E::CompoundText,
       "a\x1b$(B\x30\x21\x1b(B b\x1b-F\xe1\x1b-A\xe1", "a b\xc3\xa1"},
      {"a direction change and an extended segment", E::CompoundText,
       "\x9b\x32]x\x9b]\x1b%/1\x80\x83\xff\xfe\xfdy", "xy"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8FromSelection(c.encoding, c.bytes), c.text) << c.name;
}

// The same characters give the same text in every encoding: tab stays, each line break (LF, CR
// LF or CR alone) is one LF, the other controls (C0, DEL, C1) go. Escape and CSI are compound
// text's own syntax, so it carries the rows without them only.
TEST(SelectionTextTest, EveryEncodingKeepsAndDropsTheSameCharacters) {
  struct Case {
    const char* name;
    // The characters, each one Latin-1 byte.
    std::string latin1;
    std::string text;
    bool inCompoundText = true;
  };
  const std::vector<Case> cases = {
      {"tab and line feed", "a\tb\nc", "a\tb\nc"},
      {"nul", std::string("a\0b", 3), "ab"},
      {"other c0 controls",
       "a\x01\x07\x08\x0b\x0c\x1f"
       "b",
       "ab"},
      {"carriage return", "a\rb\rc", "a\nb\nc"},
      {"cr lf", "a\r\nb\r\n", "a\nb\n"},
      {"a lone cr at the end", "a\r", "a\n"},
      {"cr cr lf", "a\r\r\nb", "a\n\nb"},
      {"lf cr", "a\n\rb", "a\n\nb"},
      {"cr, a dropped control, lf", std::string("a\r\0\x01\x7f\x85\nb", 8), "a\nb"},
      {"delete",
       "a\x7f"
       "b",
       "ab"},
      {"c1 controls",
       "a\x80\x85\x9f"
       "b",
       "ab"},
      {"escape",
       "a\x1b"
       "b",
       "ab", false},
      {"control sequence introducer",
       "a\x9b"
       "b",
       "ab", false},
      {"latin-1 around them", "\xa0\xe9\x85\xff", "\xc2\xa0\xc3\xa9\xc3\xbf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf8FromSelection(SelectionEncoding::Latin1, c.latin1), c.text);
    // The characters as UTF-8: what Latin-1 reads them as, controls and all.
    std::string utf8;
    for (const char byte : c.latin1) {
      const auto code = static_cast<unsigned char>(byte);
      if (code < 0x80) {
        utf8 += byte;
      } else {
        utf8 += static_cast<char>(0xc0 | (code >> 6));
        utf8 += static_cast<char>(0x80 | (code & 0x3f));
      }
    }
    EXPECT_EQ(utf8FromSelection(SelectionEncoding::Utf8, utf8), c.text);
    if (c.inCompoundText) {
      EXPECT_EQ(utf8FromSelection(SelectionEncoding::CompoundText, c.latin1), c.text);
    }
  }
}

TEST(SelectionTextTest, Latin1ForReadersThatAskForIt) {
  EXPECT_TRUE(fitsLatin1("caf\xc3\xa9"));
  EXPECT_EQ(latin1FromUtf8("caf\xc3\xa9"), "caf\xe9");
  EXPECT_FALSE(fitsLatin1("\xe6\x97\xa5"));
  EXPECT_EQ(latin1FromUtf8("a\xe6\x97\xa5"
                           "b"),
            "a?b");
  EXPECT_FALSE(fitsLatin1("caf\xe9"));
}

}  // namespace
}  // namespace platform
