/*
 * Tests the server's WebSocket support from the outside, over real connections. Whole
 * conversations go through a Python client whose exit code and printed lines are compared; raw TCP
 * peers serve where the exact bytes, the timing or a refusal to read matter. The fixture starts
 * the server before each of its tests, and the tests then watch the server's WebSocket count
 * through the main run loop. The last test needs no server and calls a WebSocket directly.
 */
#include <gtest/gtest.h>

#include "HTTPServerTestSupport.h"
#include "platform/core/Clock.h"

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
    // The fixed arguments go in front, so the script and port come first and the caller's options
    // follow.
    args.insert(args.begin(), {"python3", std::string(HTTP_SERVER_TEST_DIR) + "/ws_client.py",
                               "--port", std::to_string(port)});
    return run(args);
  }
  bool waitForNoWebSockets() {
    // The server may notice a close after the client process has ended, so the run loop turns
    // until the count reaches zero or the limit of 10 runs out.
    return RunLoop::main().runUntil([&] { return server->numberOfWebSocketConnections() == 0; },
                                    10);
  }
};

TEST_F(WebSocketTest, Draft76HandshakeAndMessages) {
  const auto result = client({"--draft", "76", "--send", "hi", "--send", "ünï", "--close"});
  EXPECT_EQ(0, result.exitCode) << result.output;
  // The output is compared whole, so the order of opening, echoes and close counts as well as the
  // text.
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
  // Read without waiting: a refused request that still counted as a WebSocket here would fail the
  // test.
  EXPECT_EQ(0u, server->numberOfWebSocketConnections());
}

TEST_F(WebSocketTest, MessagesAreCapped) {
  // The limit is inclusive: a message of exactly kMaxMessageLength passes, and one more byte ends
  // the connection.
  const auto fits =
      client({"--send-size", std::to_string(WebSocketFrameReader::kMaxMessageLength)});
  EXPECT_EQ(0, fits.exitCode) << fits.output;
  const auto tooLong =
      client({"--send-size", std::to_string(WebSocketFrameReader::kMaxMessageLength + 1)});
  EXPECT_NE(0, tooLong.exitCode);
  EXPECT_NE(std::string::npos, tooLong.output.find("FAIL connection closed")) << tooLong.output;
  EXPECT_TRUE(waitForNoWebSockets());
}

TEST_F(WebSocketTest, HandshakesAndIdleWebSocketsTimeOut) {
  // Installed before either peer connects, so both time limits run under the manual clock.
  platform::ScopedManualClock clock;
  const std::string upgrade =
      "GET /echo HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n";

  // Draft 76 without the 8 key bytes that should follow its head.
  kbtest::TcpTestPeer waiting;
  ASSERT_TRUE(waiting.connect(port));
  waiting.send(upgrade + "Sec-WebSocket-Key1: 1 2\r\nSec-WebSocket-Key2: 3 4\r\n\r\n");
  ASSERT_TRUE(
      RunLoop::main().runUntil([&] { return server->numberOfWebSocketConnections() == 1; }, 10));
  // Stops 1 short of the limit, where the connection must still be open; the further 2 below carry
  // it past.
  RunLoop::main().runFor(WebSocket::kHandshakeTimeout - 1);
  EXPECT_FALSE(waiting.waitForClose(0.3));
  RunLoop::main().runFor(2);
  EXPECT_TRUE(waiting.waitForClose(10));
  ASSERT_TRUE(waitForNoWebSockets());

  // Open, one message each way, then silence.
  kbtest::TcpTestPeer idle;
  ASSERT_TRUE(idle.connect(port));
  // Without the two key headers no key bytes follow the head, so the blank line completes the
  // handshake.
  idle.send(upgrade + "\r\n");
  ASSERT_EQ(101, httptest::readResponse(idle, true)->status());
  // The explicit length is needed because the frame starts with a zero byte, which would otherwise
  // end the string at once.
  idle.send(std::string("\x00hi\xFF", 4));
  // The literal is split because the e of echo is a hex digit and would be read as part of the
  // escape. The 9 bytes are 0x00, the seven of echo:hi, and 0xFF.
  EXPECT_EQ(std::string("\x00"
                        "echo:hi\xFF",
                        9),
            idle.receive(9));
  ASSERT_TRUE(RunLoop::main().runUntil(
      [] { return httptest::behaviour().webSocketWritesHandled >= 2; }, 10));
  RunLoop::main().runFor(WebSocket::kIdleTimeout - 1);
  EXPECT_FALSE(idle.waitForClose(0.3));
  RunLoop::main().runFor(2);
  EXPECT_TRUE(idle.waitForClose(10));
  EXPECT_TRUE(waitForNoWebSockets());
}

// The peer reads nothing; what the server pushes stops at the bound and the WebSocket closes.
TEST_F(WebSocketTest, OutputThePeerDoesNotTakeIsBounded) {
  kbtest::TcpTestPeer peer;
  ASSERT_TRUE(peer.connect(port));
  peer.limitReceiveBuffer(4096);
  peer.send("GET /push HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n\r\n");
  EXPECT_TRUE(RunLoop::main().runUntil(
      [&] {
        return httptest::behaviour().pushesRefused > 0 &&
               server->numberOfWebSocketConnections() == 0;
      },
      10));
  const int accepted = httptest::PushWebSocket::kMessages - httptest::behaviour().pushesRefused;
  // Each accepted message is counted with 2 extra bytes, the 0x00 and 0xFF that frame it.
  EXPECT_LE(static_cast<size_t>(accepted) * (httptest::PushWebSocket::kMessageLength + 2),
            WebSocket::kMaxQueuedOutput);
}

TEST(WebSocketMessageTest, TextThatIsNotUtf8IsRefused) {
  const auto webSocket =
      WebSocket::create(HTTPMessage::request("GET", "/echo", "HTTP/1.1"), QueuedSocket::create());
  // 0xFF occurs nowhere in UTF-8, and 0xC3 opens a two-byte sequence that the second string cuts
  // short. The third string completes it with 0xA9.
  EXPECT_FALSE(webSocket->sendMessage(std::string("bad \xFF")));
  EXPECT_FALSE(webSocket->sendMessage(std::string("cut \xC3")));
  EXPECT_TRUE(webSocket->sendMessage("fine \xC3\xA9"));
}

}  // namespace
