#include <gtest/gtest.h>

#include "HTTPServerTestSupport.h"

namespace {

using httptest::readResponse;
using httptest::ServerTest;
using kbtest::TcpTestPeer;

// The test connections protect what starts with "/secret"; the file below it is served by the
// default response to any spelling that does not start so.
class ProtectedPathsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    std::filesystem::create_directory(root / "secret");
    writeFile("secret/a", "secret a");
    writeFile("two words.txt", "spaced");
    startServer();
    ASSERT_TRUE(peer.connect(port));
  }
  void TearDown() override {
    peer.close();
    ServerTest::TearDown();
  }
  std::optional<httptest::RawResponse> get(const std::string& target,
                                           const std::string& fields = "") {
    peer.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n");
    return readResponse(peer, fields.find("Upgrade") != std::string::npos);
  }

  TcpTestPeer peer;
};

TEST_F(ProtectedPathsTest, EverySpellingOfAProtectedPathAsksForCredentials) {
  const std::string upgrade = "Upgrade: WebSocket\r\nConnection: Upgrade\r\n";
  const std::pair<const char*, std::string> requests[] = {
      {"/secret/a", ""},
      {"/x/../secret/a", ""},
      {"/./secret/a", ""},
      {"/%73ecret/a", ""},
      {"/%2e/secret/a", ""},
      {"/dir/../secret/a", ""},
      {"/dir/%2E%2E/secret/a?x=1", ""},
      {"http://127.0.0.1/secret/a", ""},
      {"http://127.0.0.1/x/../secret/a", ""},
      {"secret/a", ""},
      {"/secret/echo", upgrade},
      {"/./secret/echo", upgrade},
      {"/%73ecret/echo", upgrade},
  };
  for (const auto& [target, fields] : requests) {
    const auto response = get(target, fields);
    ASSERT_TRUE(response) << target;
    EXPECT_EQ(401, response->status()) << target;
    EXPECT_TRUE(response->field("WWW-Authenticate")) << target;
  }
}

TEST_F(ProtectedPathsTest, OtherFilesAndCredentialsStillServe) {
  auto response = get("/two%20words.txt");
  ASSERT_TRUE(response);
  EXPECT_EQ(200, response->status());
  EXPECT_EQ("spaced", response->body);

  httptest::behaviour().digest = false;
  httptest::behaviour().basicWithoutTLS = true;
  response = get("/x/../secret/a", "Authorization: Basic YWxpY2U6d29uZGVyOmxhbmQ=\r\n");
  ASSERT_TRUE(response);
  EXPECT_EQ(200, response->status());
  EXPECT_EQ("secret a", response->body);
}

}  // namespace
