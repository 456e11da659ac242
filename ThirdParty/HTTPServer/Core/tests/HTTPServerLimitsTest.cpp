#include <gtest/gtest.h>

#include <thread>

#include "HTTPServerTestSupport.h"
#include "ThirdParty/HTTPServer/Core/HTTPMemoryBudget.h"
#include "platform/core/Clock.h"

namespace {

using httptest::readResponse;
using httptest::ServerTest;
using kbtest::TcpTestPeer;
using platform::RunLoop;

const std::string kUpgrade =
    "GET /echo HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n\r\n";

// What peers that hold on to the server may cost it: time and memory.
class LimitsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    startServer();
  }
  std::unique_ptr<TcpTestPeer> connect() {
    auto peer = std::make_unique<TcpTestPeer>();
    EXPECT_TRUE(peer->connect(port));
    return peer;
  }
  void makeFile(const std::string& name, uintmax_t size) {
    writeFile(name, "");
    std::filesystem::resize_file(root / name, size);
  }
  bool waitForConnections(size_t count, double seconds = 10) {
    return RunLoop::main().runUntil([&] { return server->numberOfHTTPConnections() == count; },
                                    seconds);
  }
  bool waitForHeldBytes(size_t atLeast) {
    return RunLoop::main().runUntil([&] { return server->heldBytesBudget()->used() >= atLeast; },
                                    10);
  }
  // A WebSocket that echoes, opened on a peer that reads its handshake reply; with a receive
  // buffer of receiveBuffer bytes when not 0.
  std::unique_ptr<TcpTestPeer> openEchoWebSocket(int receiveBuffer = 0) {
    auto peer = connect();
    if (receiveBuffer > 0) peer->limitReceiveBuffer(receiveBuffer);
    peer->send(kUpgrade);
    const auto reply = readResponse(*peer, true);
    EXPECT_TRUE(reply && reply->status() == 101);
    return peer;
  }
};

// A peer that stops reading a large response loses its connection once a piece has waited out
// its time, which frees its slot; one that reads steadily, if slowly, gets all of it.
TEST_F(LimitsTest, ResponsePiecesHaveDeadlines) {
  platform::ScopedManualClock clock;
  server->setMaxConnections(1);
  makeFile("big.bin", 16 << 20);

  // Reads in steps that leave the server room to write (it hears of room once a third of its
  // send buffer is free), and lets a third of a piece's time pass between them.
  auto steady = connect();
  steady->send("GET /big.bin HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(readResponse(*steady, true));
  const auto& written = httptest::behaviour().writesHandled;
  size_t received = 0;
  while (received < (16 << 20)) {
    const int before = written;
    const auto piece = steady->receive(2 << 20);
    ASSERT_FALSE(piece.empty()) << received;
    received += piece.size();
    RunLoop::main().runUntil([&] { return written > before; }, 1);
    RunLoop::main().runFor(HTTPConnection::kWriteBodyPieceTimeout / 3);
  }
  steady.reset();
  ASSERT_TRUE(waitForConnections(0));

  auto stalled = connect();
  stalled->limitReceiveBuffer(4096);
  stalled->send("GET /big.bin HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(readResponse(*stalled, true));
  auto refused = connect();
  EXPECT_TRUE(refused->waitForClose(10));  // the one slot is taken
  // Each round lets whatever piece is under way run out its time.
  for (int round = 0; round < 4 && server->numberOfHTTPConnections() > 0; ++round) {
    RunLoop::main().runFor(HTTPConnection::kWriteBodyPieceTimeout + 1);
    waitForConnections(0, 0.5);
  }
  EXPECT_EQ(0u, server->numberOfHTTPConnections());
  auto next = connect();
  next->send("GET /ten.txt HTTP/1.1\r\n\r\n");
  const auto response = readResponse(*next);
  ASSERT_TRUE(response);
  EXPECT_EQ("0123456789", response->body);
}

// A WebSocket peer that never reads what it asked for is closed once the message being written
// has waited out its time, well before the WebSocket would count as idle.
TEST_F(LimitsTest, WebSocketMessagesHaveWriteDeadlines) {
  static_assert(WebSocket::kMessageWriteTimeout + 1 < WebSocket::kIdleTimeout);
  platform::ScopedManualClock clock;
  auto peer = openEchoWebSocket(4096);
  // Messages to echo until the output waits in our memory, past what the kernel takes; the
  // sends block once the WebSocket stops reading, and end when the connection does.
  std::thread sender([&peer] {
    const std::string frame = std::string(1, '\0') +
                              std::string(WebSocketFrameReader::kMaxMessageLength - 8, 'x') +
                              "\xFF";
    for (int i = 0; i < 32 && peer->send(frame); ++i) {
    }
  });
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] { return server->heldBytesBudget()->used() >= WebSocket::kPauseReadingOutput; }, 10));
  RunLoop::main().runFor(WebSocket::kMessageWriteTimeout + 1);
  const bool closed =
      RunLoop::main().runUntil([&] { return server->numberOfWebSocketConnections() == 0; }, 10);
  peer->shutdownWrite();
  sender.join();
  EXPECT_TRUE(closed);
}

// Unfinished heads within the line limits take from one budget of the server: the head that
// would go past it is closed, while the others and ordinary requests go on.
TEST_F(LimitsTest, UnfinishedHeadsShareOneBudget) {
  server->setMaxHeldBytes(64 * 1024);
  std::string lines = "GET /ten.txt HTTP/1.1\r\n";
  while (lines.size() < 40 * 1024) lines += "X-Pad: " + std::string(8000, 'a') + "\r\n";

  auto first = connect();
  first->send(lines);
  ASSERT_TRUE(waitForHeldBytes(lines.size()));
  auto second = connect();
  second->send(lines);
  EXPECT_TRUE(second->waitForClose(10));

  auto ordinary = connect();
  ordinary->send("GET /ten.txt HTTP/1.1\r\n\r\n");
  const auto served = readResponse(*ordinary);
  ASSERT_TRUE(served);
  EXPECT_EQ("0123456789", served->body);

  first->send("\r\n");
  const auto finished = readResponse(*first);
  ASSERT_TRUE(finished);
  EXPECT_EQ(200, finished->status());
  EXPECT_EQ(0u, server->heldBytesBudget()->used());
}

// WebSocket output that waits for its peer, and unfinished incoming messages, take from the
// same budget: past it the WebSocket closes well before its own bound, and what it held goes
// back, so that other WebSockets still work.
TEST_F(LimitsTest, WebSocketsShareTheBudget) {
  const size_t budget = 256 * 1024;
  server->setMaxHeldBytes(budget);

  TcpTestPeer pushed;
  ASSERT_TRUE(pushed.connect(port));
  pushed.limitReceiveBuffer(4096);
  pushed.send("GET /push HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n\r\n");
  ASSERT_TRUE(RunLoop::main().runUntil(
      [&] {
        return httptest::behaviour().pushesRefused > 0 &&
               server->numberOfWebSocketConnections() == 0;
      },
      10));
  const int accepted = httptest::PushWebSocket::kMessages - httptest::behaviour().pushesRefused;
  EXPECT_LT(static_cast<size_t>(accepted) * httptest::PushWebSocket::kMessageLength,
            WebSocket::kMaxQueuedOutput / 2);

  auto unfinished = openEchoWebSocket();
  unfinished->send(std::string(1, '\0') + std::string(budget + 1024, 'u'));
  EXPECT_TRUE(unfinished->waitForClose(10));

  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server->heldBytesBudget()->used() == 0; }, 10));
  auto echo = openEchoWebSocket();
  echo->send(std::string("\x00hi\xFF", 4));
  EXPECT_EQ(std::string("\x00"
                        "echo:hi\xFF",
                        9),
            echo->receive(9));
}

}  // namespace
