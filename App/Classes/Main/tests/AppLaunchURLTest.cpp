#include "App/Classes/Main/AppLaunchURL.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the app opens is what a hand-over to the running app carries; a reason names the URL in
// quotes, and never repeats a long one, only its start and length.
TEST(AppLaunchURLTest, OpensItsSchemesUpToTheLongestHandOverAndNamesLongUrlsShortly) {
  const std::string query = "kestrelbox://x-callback-url/open?x-source=";
  const auto longest = query + std::string(AppLaunchURL::maximumBytes() - query.size(), 'n');
  EXPECT_EQ(AppLaunchURL::whyNotOpened(longest), std::nullopt);
  EXPECT_EQ(AppLaunchURL::whyNotOpened("KESTRELBOX://home"), std::nullopt);

  const std::string tooLong = longest + "n";
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"", "the launch URL is empty"},
      {tooLong, "the launch URL is " + std::to_string(tooLong.size()) +
                    " bytes long; the app opens one of " +
                    std::to_string(AppLaunchURL::maximumBytes()) + " bytes at most"},
      {"foo://bar", "the launch URL 'foo://bar' has the scheme foo:, which the app does not open"},
      {"https://example.com/it's",
       "the launch URL 'https://example.com/it'\\''s' has the scheme https:, which the app does "
       "not "
       "open"},
      {"kestrelbox:/" + std::string(70'000, 'x') + " y",
       "the launch URL 'kestrelbox:/" + std::string(68, 'x') +
           "'… (70014 bytes) is not a URL: a space at position 70013"},
      {std::string(70'000, 'f') + "://x",
       "the launch URL '" + std::string(80, 'f') +
           "'… (70004 bytes) has a scheme the app does not open"},
      {std::string(70'000, '_') + ":x",
       "the launch URL '" + std::string(80, '_') +
           "'… (70002 bytes) is not a URL: " + std::string(80, '_') + "…"},
      // Where the URL starts and ends shows, also where it is blank or holds a quote.
      {"  ", "the launch URL '  ' is not a URL: a space at position 1"},
      {"x y", "the launch URL 'x y' is not a URL: a space at position 2"},
      {"it's", "the launch URL 'it'\\''s' has no scheme"},
  };
  for (const auto& [text, reason] : cases)
    EXPECT_EQ(AppLaunchURL::whyNotOpened(text), reason) << text.substr(0, 40);
}

TEST(AppLaunchURLTest, ANamedUrlIsCutBetweenCharacters) {
  EXPECT_EQ(AppLaunchURL::named("kestrelbox://home"), "'kestrelbox://home'");
  // "é" is two bytes, the 80th and 81st of the URL.
  const std::string url = "kestrelbox://" + std::string(66, 'a') + "é" + std::string(20, 'b');
  EXPECT_EQ(AppLaunchURL::named(url), "'kestrelbox://" + std::string(66, 'a') + "'… (101 bytes)");
}

}  // namespace
