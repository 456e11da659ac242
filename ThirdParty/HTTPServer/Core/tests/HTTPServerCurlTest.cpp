#include <gtest/gtest.h>

#include <regex>

#include "HTTPServerTestSupport.h"

namespace {

using httptest::behaviour;
using httptest::ServerTest;

// curl as an independent client.
class CurlTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    startServer();
  }
};

TEST_F(CurlTest, Methods) {
  EXPECT_EQ("0123456789", curl({url("/ten.txt")}).output);
  const auto head = curl({"-I", url("/ten.txt")});
  EXPECT_NE(std::string::npos, head.output.find("Content-Length: 10"));
  EXPECT_EQ("POST:a=1", curl({"-d", "a=1", url("/echo")}).output);
  EXPECT_EQ("PUT:data", curl({"-X", "PUT", "--data-binary", "data", url("/echo")}).output);
  const auto denied = curl({"-i", "-X", "DELETE", url("/ten.txt")});
  EXPECT_NE(std::string::npos, denied.output.find("HTTP/1.1 405 Method Not Allowed"));
  EXPECT_NE(std::string::npos, denied.output.find("Allow: GET, HEAD, POST, PUT"));
  const auto missing = curl({"-s", "-o", "/dev/null", "-w", "%{http_code}", url("/none")});
  EXPECT_EQ("404", missing.output);
}

TEST_F(CurlTest, ChunkedUpload) {
  writeFile(outside / "upload.bin", std::string(70000, 'u') + "end");
  const auto upload = curl({"-H", "Transfer-Encoding: chunked", "--data-binary",
                            "@" + (outside / "upload.bin").string(), url("/echo")});
  EXPECT_EQ("POST:" + std::string(70000, 'u') + "end", upload.output);
}

TEST_F(CurlTest, RangesAndMultipartRanges) {
  EXPECT_EQ("2345", curl({"-r", "2-5", url("/ten.txt")}).output);
  const auto multi = curl({"-i", "-r", "0-1,6-7", url("/ten.txt")});
  EXPECT_NE(std::string::npos, multi.output.find("HTTP/1.1 206 Partial Content"));
  EXPECT_NE(std::string::npos, multi.output.find("Content-Range: bytes 0-1/10\r\n\r\n01"));
  EXPECT_NE(std::string::npos, multi.output.find("Content-Range: bytes 6-7/10\r\n\r\n67"));
  EXPECT_EQ(0, multi.exitCode);  // the stated length matched what came
}

TEST_F(CurlTest, KeepAliveAndNotModified) {
  const auto twice = curl({"-v", url("/ten.txt"), url("/dir/page.txt")});
  EXPECT_NE(std::string::npos, twice.output.find("0123456789"));
  EXPECT_NE(std::string::npos, twice.output.find("page"));
  EXPECT_NE(std::string::npos, twice.output.find("Re-using existing connection"));

  const auto conditional =
      curl({"-v", "-H", "If-None-Match: \"v1\"", url("/conditional"), url("/conditional")});
  EXPECT_NE(std::string::npos, conditional.output.find("< HTTP/1.1 304 Not Modified"));
  EXPECT_NE(std::string::npos, conditional.output.find("Re-using existing connection"));
  EXPECT_EQ("v1", curl({url("/conditional")}).output);
}

TEST_F(CurlTest, DigestAuthentication) {
  EXPECT_EQ("ok", curl({"--digest", "-u", "alice:wonder:land", url("/secret/a?b=1")}).output);
  const auto wrong = curl({"-s", "-o", "/dev/null", "-w", "%{http_code}", "--digest", "-u",
                           "alice:wrong", url("/secret/a")});
  EXPECT_EQ("401", wrong.output);
  const auto unknown = curl({"-s", "-o", "/dev/null", "-w", "%{http_code}", "--digest", "-u",
                             "bob:wonder:land", url("/secret/a")});
  EXPECT_EQ("401", unknown.output);
  // Several requests on one connection, the nonce count rising.
  EXPECT_EQ(
      "okok",
      curl({"--digest", "-u", "alice:wonder:land", url("/secret/1"), url("/secret/2")}).output);
}

TEST_F(CurlTest, BasicAuthenticationNeedsTlsUnlessAllowed) {
  behaviour().digest = false;
  // Over plain TCP the challenge stays digest and basic credentials are refused.
  const auto refused = curl({"-i", "--basic", "-u", "alice:wonder:land", url("/secret/a")});
  EXPECT_NE(std::string::npos, refused.output.find("HTTP/1.1 401 Unauthorized"));
  EXPECT_NE(std::string::npos,
            refused.output.find("WWW-Authenticate: Digest realm=\"test realm\""));

  behaviour().basicWithoutTLS = true;
  EXPECT_EQ("ok", curl({"--basic", "-u", "alice:wonder:land", url("/secret/a")}).output);
  const auto challenge = curl({"-i", url("/secret/a")});
  EXPECT_NE(std::string::npos,
            challenge.output.find("WWW-Authenticate: Basic realm=\"test realm\""));
  const auto wrong = curl({"-s", "-o", "/dev/null", "-w", "%{http_code}", "--basic", "-u",
                           "alice:wonder", url("/secret/a")});
  EXPECT_EQ("401", wrong.output);
}

TEST_F(CurlTest, OtherResponseKinds) {
  const auto redirect = curl({"-i", url("/redirect")});
  EXPECT_NE(std::string::npos, redirect.output.find("HTTP/1.1 302 Found"));
  EXPECT_NE(std::string::npos, redirect.output.find("Location: /new"));

  const auto dynamic = curl({"-i", url("/dynamic/hello.tmpl")});
  EXPECT_NE(std::string::npos, dynamic.output.find("Transfer-Encoding: chunked"));
  EXPECT_TRUE(dynamic.output.ends_with("\r\n\r\nHi Ann! Bye %%NOBODY%%.")) << dynamic.output;

  EXPECT_EQ("0123456789", curl({url("/async/ten.txt")}).output);
  EXPECT_EQ("345", curl({"-r", "3-5", url("/async/ten.txt")}).output);
  std::string large(300000, 'x');
  large += "tail";
  writeFile("large.bin", large);
  EXPECT_EQ(large, curl({url("/async/large.bin")}).output);
  EXPECT_EQ(large, curl({url("/large.bin")}).output);
}

// A short, bounded load run: every answer must be a complete 200.
TEST_F(CurlTest, WrkLoadRun) {
  writeFile("kib.txt", std::string(1024, 'k'));
  const auto load = run({"wrk", "-t2", "-c16", "-d1s", "--timeout", "5s", url("/kib.txt")}, 60);
  ASSERT_EQ(0, load.exitCode) << load.output;
  std::smatch match;
  ASSERT_TRUE(std::regex_search(load.output, match, std::regex(R"((\d+) requests in)")))
      << load.output;
  EXPECT_GT(std::stol(match[1]), 100);
  EXPECT_EQ(std::string::npos, load.output.find("Non-2xx")) << load.output;
  EXPECT_EQ(std::string::npos, load.output.find("Socket errors")) << load.output;
  EXPECT_TRUE(waitForNoConnections());
}

}  // namespace
