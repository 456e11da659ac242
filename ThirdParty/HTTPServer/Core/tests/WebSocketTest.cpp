#include <gtest/gtest.h>

#include "HTTPServerTestSupport.h"

namespace {

using httptest::ServerTest;
using platform::RunLoop;

class WebSocketTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    startServer();
  }
  Run client(std::vector<std::string> args) {
    args.insert(args.begin(), {"python3", std::string(HTTP_SERVER_TEST_DIR) + "/ws_client.py",
                               "--port", std::to_string(port)});
    return run(args);
  }
  bool waitForNoWebSockets() {
    return RunLoop::main().runUntil([&] { return server->numberOfWebSocketConnections() == 0; },
                                    10);
  }
};

TEST_F(WebSocketTest, Draft76HandshakeAndMessages) {
  const auto result = client({"--draft", "76", "--send", "hi", "--send", "ünï", "--close"});
  EXPECT_EQ(0, result.exitCode) << result.output;
  EXPECT_EQ("OPEN\nRECV echo:hi\nRECV echo:ünï\nCLOSED\n", result.output);
  EXPECT_TRUE(waitForNoWebSockets());
  EXPECT_TRUE(waitForNoConnections());
}

TEST_F(WebSocketTest, Draft75HandshakeAndMessages) {
  const auto result = client({"--draft", "75", "--send", "one", "--close"});
  EXPECT_EQ(0, result.exitCode) << result.output;
  EXPECT_EQ("OPEN\nRECV echo:one\nCLOSED\n", result.output);
  EXPECT_TRUE(waitForNoWebSockets());
}

TEST_F(WebSocketTest, RefusedOriginsAndUnknownPaths) {
  EXPECT_EQ("STATUS 403\n",
            client({"--origin", "http://evil.example", "--expect-status", "403"}).output);
  EXPECT_EQ("STATUS 404\n", client({"--path", "/other", "--expect-status", "404"}).output);
  EXPECT_EQ(0u, server->numberOfWebSocketConnections());
}

TEST_F(WebSocketTest, MessagesAreCapped) {
  const auto fits =
      client({"--send-size", std::to_string(WebSocketFrameReader::kMaxMessageLength)});
  EXPECT_EQ(0, fits.exitCode) << fits.output;
  const auto tooLong =
      client({"--send-size", std::to_string(WebSocketFrameReader::kMaxMessageLength + 1)});
  EXPECT_NE(0, tooLong.exitCode);
  EXPECT_NE(std::string::npos, tooLong.output.find("FAIL connection closed")) << tooLong.output;
  EXPECT_TRUE(waitForNoWebSockets());
}

}  // namespace
