/*
 * Checks printf-style formatting with typed arguments and the extra %@ placeholder for objects.
 * Since the arguments carry their types, a conversion that does not fit its argument, or has none,
 * still has a defined result, which the last test pins down.
 */
#include "platform/core/Format.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Json.h"

namespace {

using platform::format;

struct Thing {
  std::string description() const { return "<thing>"; }
};

TEST(FormatTest, PrintfConversions) {
  struct Case {
    std::string expected, actual;
  };
  // Some results rest on width: %u shows the int -3 as 2^32 - 3 = 4294967293, and hh keeps one
  // byte of -1, so ff. The star takes its width, 4, from the arguments.
  const Case cases[] = {
      {"a 5 b", format("a %d b", 5)},
      {"-3|4294967293", format("%ld|%u", -3L, -3)},
      {"ff|FF|00ff", format("%x|%X|%04x", 255, 255u, 255)},
      {"ff", format("%02hhx", static_cast<signed char>(-1))},
      {"ffffffffffffffff", format("%llx", -1LL)},
      {"3.14|  2.5|1e+06", format("%.2f|%5.1f|%g", 3.14159, 2.5, 1e6)},
      {"[  ab][ab  ]", format("[%4s][%-4s]", "ab", std::string("ab"))},
      {"x", format("%c", 'x')},
      {"100%", format("%d%%", 100)},
      {"[   7]", format("[%*d]", 4, 7)},
      {"abc", format("%.3s", "abcdef")},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(FormatTest, ObjectPlaceholder) {
  const auto shared = std::make_shared<Thing>();
  const std::shared_ptr<Thing> none;
  EXPECT_EQ(format("%@ %@ %@", Thing{}, shared, none), "<thing> <thing> (null)");
  EXPECT_EQ(format("%@|%@|%@", std::string("text"), 42, 2.5), "text|42|2.5");
  EXPECT_EQ(format("%@", platform::Json{{"a", 1}}), "{\"a\":1}");
  EXPECT_EQ(format("%@", static_cast<const char*>(nullptr)), "(null)");
}

TEST(FormatTest, PointerAndMismatchedOrMissingArguments) {
  int value = 0;
  EXPECT_EQ(format("%p", static_cast<const void*>(nullptr)), "0x0");
  EXPECT_EQ(format("%p", &value).substr(0, 2), "0x");
  // The value is converted to what the conversion asks for: 2.7 is cut to 2, and the integer 2
  // becomes 2.000000.
  EXPECT_EQ(format("%d", 2.7), "2");
  EXPECT_EQ(format("%f", 2), "2.000000");
  EXPECT_EQ(format("%d and %@", 1), "1 and (null)");
  EXPECT_EQ(format("%s", 5), "5");
  EXPECT_EQ(format("trailing %"), "trailing %");
}

}  // namespace
