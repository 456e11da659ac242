/*
 * Tests how fetcher traffic is made fit for a log: credentials in headers, JSON and form bodies
 * become "_snip_", and binary data is replaced by placeholders. The last test covers the cleaning
 * of user agent strings.
 */
#include "toolbox/VXTHTTPFetcherLogging.h"

#include <gtest/gtest.h>

#include "toolbox/VXTFetcherUserAgent.h"
#include "toolbox/tests/ToolboxTestSupport.h"

namespace {

using toolboxtest::bytes;

TEST(VXTHTTPFetcherLoggingTest, SnipsSecretsOutOfHeadersAndBodies) {
  // The text between the two markers is replaced; without an end marker the cut runs to the end,
  // and without a start marker the text is unchanged.
  EXPECT_EQ(VXTHTTPFetcherLogging::snipSubstringOfString("a=1&b=2", "a=", "&"), "a=_snip_&b=2");
  EXPECT_EQ(VXTHTTPFetcherLogging::snipSubstringOfString("a=1", "a=", "&"), "a=_snip_");
  EXPECT_EQ(VXTHTTPFetcherLogging::snipSubstringOfString("x=1", "a=", "&"), "x=1");

  platform::HttpHeaders headers{
      {"Authorization", "Bearer abc.def"}, {"Accept", "*/*"}, {"Cookie", "session=s1"}};
  EXPECT_EQ(VXTHTTPFetcherLogging::headersStringForDictionary(headers),
            "  Accept: */*\n  Authorization: Bearer _snip_\n  Cookie: _snip_\n");
  // The remaining authorization schemes must lose their credentials too, whatever form these take.
  for (const char* value : {"OAuth abc", "VeltraLogin auth=abc", "Basic dXNlcjpwdw=="}) {
    const auto text = VXTHTTPFetcherLogging::headersStringForDictionary({{"Authorization", value}});
    EXPECT_EQ(text.find("abc"), std::string::npos) << value;
    EXPECT_EQ(text.find("dXNlcjpwdw"), std::string::npos) << value;
    EXPECT_NE(text.find("_snip_"), std::string::npos) << value;
  }

  const auto json = VXTHTTPFetcherLogging::formattedStringFromData(
      bytes(R"({"access_token":"A1","refresh_token":"R1","expires_in":3600})"),
      "application/json; charset=utf-8");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->find("A1"), std::string::npos);
  EXPECT_EQ(json->find("R1"), std::string::npos);
  // Fields that are not credentials must stay readable.
  EXPECT_NE(json->find("3600"), std::string::npos);

  // The first "refresh_token" is a value followed by "&", not a key followed by "=", so it stays;
  // Email is kept as well.
  EXPECT_EQ(VXTHTTPFetcherLogging::snippedRequestBody(
                "grant_type=refresh_token&refresh_token=R1&client_secret=S1&Email=a&Passwd=P1"),
            "grant_type=refresh_token&refresh_token=_snip_&client_secret=_snip_&Email=a&Passwd="
            "_snip_");
}

TEST(VXTHTTPFetcherLoggingTest, UploadBodiesShowTextAndCountBinaryParts) {
  EXPECT_EQ(VXTHTTPFetcherLogging::stringFromStreamData(bytes("plain"), "text/plain"), "plain");
  // Bytes that are not valid text become one underscore each, three in and three out.
  EXPECT_EQ(VXTHTTPFetcherLogging::stringFromStreamData({0xff, 0xfe, 0x00}, ""), "___");
  std::string multipart =
      "--B\r\nContent-Type: text/plain\r\n\r\nhello\r\n--B\r\n"
      "Content-Type: image/png\r\n\r\n";
  multipart += std::string("\xff\xd8\xff", 3) + "\r\n--B--";
  const auto text = VXTHTTPFetcherLogging::stringFromStreamData(bytes(multipart), "");
  // The text part appears as it is, while the image part is reduced to a "<<" marker with none of
  // its raw bytes.
  EXPECT_NE(text.find("hello"), std::string::npos);
  EXPECT_NE(text.find("<<"), std::string::npos);
  EXPECT_EQ(text.find("\xff"), std::string::npos);
}

TEST(VXTFetcherUserAgentTest, CleansAgentStrings) {
  // The space and comma become underscores; the slash, tab and parentheses are dropped.
  EXPECT_EQ(VXTFetcherCleanedString("a b,c/d\te(f)"), "a_b_cdef");
  EXPECT_EQ(VXTFetcherCleanedString(std::nullopt), std::nullopt);
  EXPECT_NE(VXTFetcherPlatformString().find(" hw/"), std::string::npos);
  EXPECT_FALSE(VXTFetcherBundleAgentString().empty());
}

}  // namespace
