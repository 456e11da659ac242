/*
 * Checks how device log text becomes an HTML page whose lines are coloured by level, and how a
 * generic log is only escaped. A style is picked for each line from its level letter, neighbouring
 * lines of one style share a span, and the text is escaped and its URLs linked, all between a
 * fixed head and tail. Most tests call the Unchecked form because they run on the main thread,
 * where the checked form asserts.
 */
#include "SetupLib/Source/LogFormatter.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// Whole pages are compared as strings, so this must match the formatter's head to the character,
// including the space after the last style rule.
constexpr const char* kHead =
    "<html><head><style type=\"text/css\">.fatal {color:crimson;font-weight:bold} .error "
    "{color:red} .warning {color:darkorange} .info {color:black} .debug "
    "{color:black;font-weight:550} .other {color:black} .monospace {font-family:monospace} "
    "</style></head><body><span class=\"monospace\">";
constexpr const char* kTail = "</span></body></html>";

std::string page(const std::string& body) {
  return kHead + body + kTail;
}

TEST(LogFormatterTest, StyleForLine) {
  // After the date, time and two numbers, the level letter needs a space behind it, so W/x there
  // gives kOther, as does a one-digit month. The fraction may follow a point or a comma. Without
  // that prefix only a letter and a slash at the start count, so W/tag is a warning but E tag is
  // no error.
  const std::vector<std::pair<std::string, LogFormatter::Style>> cases = {
      {"01-02 03:04:05.678  123  456 E tag: boom", LogFormatter::kError},
      {"01-02 03:04:05.678 1 2 F x", LogFormatter::kFatal},
      {"01-02 03:04:05.678 1 2 D x", LogFormatter::kDebug},
      {"01-02 03:04:05.678 1 2 X x", LogFormatter::kOther},
      {"01-02 03:04:05.678 1 2 W/x", LogFormatter::kOther},
      {"01-02 03:04:05,678 1 2 I x", LogFormatter::kInfo},
      {"01-02 03:04:05.678 1 2", LogFormatter::kOther},
      {"1-02 03:04:05.678 1 2 E x", LogFormatter::kOther},
      {"W/tag: careful", LogFormatter::kWarning},
      {"I/tag", LogFormatter::kInfo},
      {"E tag", LogFormatter::kOther},
  };
  for (const auto& [line, style] : cases)
    EXPECT_EQ(LogFormatter::styleForLine(line, &LogFormatter::linePrefixLength), style) << line;
  // With no prefix function the level letter is expected at the very start and followed by a
  // space, so both short lines change their result.
  EXPECT_EQ(LogFormatter::styleForLine("E tag", nullptr), LogFormatter::kError);
  EXPECT_EQ(LogFormatter::styleForLine("W/tag", nullptr), LogFormatter::kOther);
}

TEST(LogFormatterTest, GroupsLinesBySpanAndSkipsBlankLines) {
  // Both kinds of line ending are accepted, and a line of spaces is dropped like an empty one. The
  // two E lines share one span but keep a break each.
  const std::string log =
      "01-02 03:04:05.678 1 2 E a\r\n01-02 03:04:05.678 1 2 E b\n  \n\nW/c\nplain\n";
  EXPECT_EQ(LogFormatter::formatKorvaneLogAsHTMLUnchecked(log),
            page("<span class=\"error\">01-02 03:04:05.678 1 2 E a<br>01-02 03:04:05.678 1 2 E "
                 "b<br></span><span class=\"warning\">W/c<br></span><span "
                 "class=\"other\">plain<br></span>"));
  EXPECT_EQ(LogFormatter::formatKorvaneLogAsHTMLUnchecked(""), page(""));
}

TEST(LogFormatterTest, EscapesTheLogAndLinksUrls) {
  // The full stop and the quote behind the first two addresses stay outside the links. An address
  // starting with www gets a scheme in its target but not in its visible text.
  const std::string log =
      "I/x <script>alert('1')</script> see https://a.example/p?q=1&r=2. "
      "and \"http://b.example/\" or www.c.example";
  EXPECT_EQ(
      LogFormatter::formatKorvaneLogAsHTMLUnchecked(log),
      page("<span class=\"info\">I/x &lt;script&gt;alert(&#39;1&#39;)&lt;/script&gt; see "
           "<a href=\"https://a.example/p?q=1&amp;r=2\">https://a.example/p?q=1&amp;r=2</a>. and "
           "&quot;<a href=\"http://b.example/\">http://b.example/</a>&quot; or "
           "<a href=\"http://www.c.example\">www.c.example</a><br></span>"));
  // The generic form escapes as well, but adds no spans and leaves the newline as it is.
  EXPECT_EQ(LogFormatter::formatGenericLogAsHTML("a<b>\nc"), page("a&lt;b&gt;\nc"));
}

// Device logs come from outside: a line of any length is styled without running out of stack.
TEST(LogFormatterTest, VeryLongLinesAreStyledInLinearTime) {
  constexpr std::size_t kLength = 200000;
  const std::string prefix = "01-02 03:04:05.678 1 2 ";
  // Each row puts the long run in another part of the line: the message, the gap after the time,
  // either number, the short form's text, or a line with no prefix. The D row gives other because
  // nothing follows its letter.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {prefix + "E " + std::string(kLength, 'x'), "error"},
      {"01-02 03:04:05.678 " + std::string(kLength, ' ') + "1 2 W x", "warning"},
      {"01-02 03:04:05.678 " + std::string(kLength, '7') + " 2 I x", "info"},
      {"01-02 03:04:05.678 1 " + std::string(kLength, '7') + " D", "other"},
      {"W/" + std::string(kLength, '-'), "warning"},
      {std::string(kLength, '0'), "other"},
  };
  for (const auto& [line, style] : cases) {
    const auto html = LogFormatter::formatKorvaneLogAsHTMLUnchecked(line);
    EXPECT_EQ(html, page("<span class=\"" + style + "\">" + line + "<br></span>"))
        << line.substr(0, 40);
  }
}

TEST(LogFormatterTest, CheckedFormRunsOffTheMainThread) {
  // The launch policy matters: a deferred call would run inside get(), on the main thread, and hit
  // the assertion.
  auto result =
      std::async(std::launch::async, [] { return LogFormatter::formatKorvaneLogAsHTML("D/x"); });
  EXPECT_EQ(result.get(), page("<span class=\"debug\">D/x<br></span>"));
}

TEST(LogFormatterDeathTest, CheckedFormAssertsOnTheMainThread) {
  EXPECT_DEATH(LogFormatter::formatKorvaneLogAsHTML("x"), "call it in a background thread");
}

}  // namespace
