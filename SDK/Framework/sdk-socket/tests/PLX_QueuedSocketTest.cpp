/*
 * Drives real sockets over loopback between the queued socket and a plain test peer, and judges
 * the outcome from the callbacks that a recording delegate collects. Reads and writes are only
 * queued by the call, so a test issues them, lets the peer act, and waits for a named event before
 * it looks at data, tag or error. Waiting counts events from one while finding takes an index from
 * zero, so the fourth read is waited for as 4 and looked up as 3. The time-out tests install a
 * manual clock first and advance it by running the main loop.
 */
#include "SDK/Framework/sdk-socket/PLX_QueuedSocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cmath>

#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HostLookup.h"
#include "tests/fixtures/RecordingSocketDelegate.h"
#include "tests/fixtures/TcpTestPeer.h"

namespace {

using namespace kbtest;

using platform::RunLoop;
using Err = PLX_QueuedSocketError;

// A client socket connected to a test peer.
struct Connected : SocketClient {
  TcpTestPeer peer;
  // Waits for both the peer's accept and the connect callback, so a test can read and write at
  // once and its list of event kinds starts with "connect". The checks are EXPECT because ASSERT
  // returns from the enclosing function, which GoogleTest does not allow in a constructor.
  Connected() {
    const uint16_t port = peer.listen();
    std::optional<platform::Error> error;
    EXPECT_TRUE(socket->connectToHost("localhost", port, &error));
    EXPECT_TRUE(peer.accept());
    EXPECT_TRUE(delegate->waitFor("connect"));
  }
};

TEST(PLX_QueuedSocketTest, NewSocketDefaultsAndRefusedCalls) {
  SocketClient client;
  auto& socket = *client.socket;
  EXPECT_TRUE(socket.isIPv4Enabled());
  EXPECT_TRUE(socket.isIPv6Enabled());
  EXPECT_TRUE(socket.isIPv4PreferredOverIPv6());
  EXPECT_TRUE(socket.autoDisconnectOnClosedReadStream());
  EXPECT_TRUE(socket.isDisconnected());
  EXPECT_FALSE(socket.isConnected());
  // With no read under way the progress is NaN, which compares unequal even to itself, so the
  // check needs isnan.
  EXPECT_TRUE(std::isnan(socket.progressOfReadReturningTag(nullptr, nullptr, nullptr)));

  std::optional<platform::Error> error;
  EXPECT_FALSE(socket.connectToHost("", 80, &error));
  EXPECT_EQ(Err::kBadParamError, error->code());
  // Twenty zero bytes are long enough for an IPv4 address structure, but their address family is
  // zero, so neither protocol matches.
  EXPECT_FALSE(socket.connectToAddress(Bytes(20, 0), &error));
  EXPECT_EQ("A valid IPv4 or IPv6 address was not given", error->localizedDescription());
  EXPECT_FALSE(socket.connectToHost("localhost", 1, std::string("no-such-interface0"), -1, &error));
  EXPECT_EQ(Err::kBadParamError, error->code());

  socket.setIPv4Enabled(false);
  socket.setIPv6Enabled(false);
  EXPECT_FALSE(socket.acceptOnPort(0, &error));
  EXPECT_EQ("Both IPv4 and IPv6 have been disabled. Must enable at least one protocol first.",
            error->localizedDescription());

  // Without a delegate the same kind of call fails with the configuration code instead of the
  // parameter code, although host and port are well formed.
  auto orphan = PLX_QueuedSocket::create();
  EXPECT_FALSE(orphan->connectToHost("localhost", 1, &error));
  EXPECT_EQ(Err::kBadConfigError, error->code());
  EXPECT_EQ(platform::Error(Err::kDomain, Err::kBadConfigError), *error);

  // A socket that never started closes without a callback.
  socket.disconnect();
  // Gives the main loop time to deliver a callback that might have been queued; without it the
  // list could be empty just because nothing had run yet.
  RunLoop::main().runFor(0.01);
  EXPECT_TRUE(client.delegate->events.empty());
}

TEST(PLX_QueuedSocketTest, ConnectedSocketReportsAddressesAndRefusesASecondConnect) {
  Connected c;
  EXPECT_TRUE(c.socket->isConnected());
  EXPECT_TRUE(c.socket->isIPv4());
  EXPECT_EQ("127.0.0.1", c.socket->connectedHost());
  // For a connect event the recorder keeps the port in the length field.
  EXPECT_EQ(c.delegate->find("connect")->length, c.socket->connectedPort());
  EXPECT_NE(0, c.socket->localPort());
  EXPECT_EQ(c.socket->connectedPort(),
            PLX_QueuedSocket::portFromAddress(*c.socket->connectedAddress()));

  // The descriptor is handed out only inside performBlock; outside it the answer is -1. The block
  // has finished when the call returns, so "inside" can be checked right after it.
  EXPECT_EQ(-1, c.socket->socketFD());
  int inside = -1;
  c.socket->performBlock([&] { inside = c.socket->socketFD(); });
  EXPECT_GE(inside, 0);

  std::optional<platform::Error> error;
  // The refusal must leave the existing connection as it was, which the last check confirms.
  EXPECT_FALSE(c.socket->connectToHost("localhost", 1, &error));
  EXPECT_EQ(Err::kBadConfigError, error->code());
  EXPECT_TRUE(c.socket->isConnected());
}

TEST(PLX_QueuedSocketTest, ReadsAcrossPacketBoundaries) {
  Connected c;
  const Bytes crlf = PLX_QueuedSocket::CRLFData();
  c.socket->readDataToData(crlf, -1, 1);
  c.peer.send("first\r");
  ASSERT_TRUE(c.delegate->waitFor("partialRead"));
  EXPECT_EQ(6u, c.delegate->find("partialRead")->length);
  // The terminator is completed by the second arrival; what follows it stays for later reads.
  c.peer.send("\nabcd0123456789tail");
  ASSERT_TRUE(c.delegate->waitFor("read"));
  EXPECT_EQ("first\r\n", c.delegate->find("read")->data);

  c.socket->readDataToLength(4, -1, 2);
  c.socket->readDataToLength(10, -1, 3);
  c.socket->readDataWithTimeout(-1, 4);
  ASSERT_TRUE(c.delegate->waitFor("read", 4));
  EXPECT_EQ("abcd", c.delegate->find("read", 1)->data);
  EXPECT_EQ("0123456789", c.delegate->find("read", 2)->data);
  EXPECT_EQ("tail", c.delegate->find("read", 3)->data);
  EXPECT_EQ(4, c.delegate->find("read", 3)->tag);

  // Into a caller's buffer at an offset; the buffer keeps what was before.
  auto buffer = std::make_shared<Bytes>(bytesOf("HDR:"));
  // Offset 4 places the line right behind "HDR:". The delegate is given just the 5 new bytes,
  // "body\n", while the caller's buffer ends up with all 9.
  c.socket->readDataToData(PLX_QueuedSocket::LFData(), -1, buffer, 4, 5);
  // A maximum equal to the terminator length accepts the terminator alone.
  c.socket->readDataToData(PLX_QueuedSocket::LFData(), -1, 1, 6);
  c.peer.send("body\n\n");
  ASSERT_TRUE(c.delegate->waitFor("read", 6));
  EXPECT_EQ("body\n", c.delegate->find("read", 4)->data);
  EXPECT_EQ("HDR:body\n", textOf(*buffer));
  EXPECT_EQ("\n", c.delegate->find("read", 5)->data);
}

TEST(PLX_QueuedSocketTest, TerminatorReadPastItsMaximumClosesWithCode6) {
  Connected c;
  // The terminator ends at byte 12, past the maximum of 8, so the connection closes and none of
  // the bytes are delivered as a read.
  c.socket->readDataToData(PLX_QueuedSocket::CRLFData(), -1, 8, 1);
  c.peer.send("0123456789\r\n");
  ASSERT_TRUE(c.delegate->waitFor("disconnect"));
  EXPECT_EQ(0u, c.delegate->count("read"));
  EXPECT_EQ(Err::kReadMaxedOutError, c.delegate->find("disconnect")->error->code());
  EXPECT_EQ("Read operation reached set maximum length",
            c.delegate->find("disconnect")->error->localizedDescription());
  EXPECT_TRUE(c.peer.waitForClose());
}

// Lines of at most 6 bytes, at most 3 of them up to the terminator.
TEST(PLX_QueuedSocketTest, TerminatorReadWithLineLimitsTakesWhatKeepsThem) {
  Connected c;
  const Bytes headEnd = bytesOf("\r\n\r\n");
  // The line end counts towards the 6 bytes, so "abcd\r\n" just fits. The third line is the empty
  // one, "\r\n", which together with the end of "ef\r\n" forms the terminator; the read is 12
  // bytes in all.
  const PLX_QueuedReadPacket::LineLimits limits{PLX_QueuedSocket::CRLFData(), 6, 3};
  c.socket->readDataToData(headEnd, -1, 64, limits, 1);
  // Line ends split across arrivals; a line of exactly 6 bytes; what follows stays.
  c.peer.send("abcd\r");
  ASSERT_TRUE(c.delegate->waitFor("partialRead"));
  c.peer.send("\nef\r\n\r");
  ASSERT_TRUE(c.delegate->waitFor("partialRead", 2));
  c.peer.send("\nrest");
  ASSERT_TRUE(c.delegate->waitFor("read"));
  EXPECT_EQ("abcd\r\nef\r\n\r\n", c.delegate->find("read")->data);
  c.socket->readDataToLength(4, -1, 2);
  ASSERT_TRUE(c.delegate->waitFor("read", 2));
  EXPECT_EQ("rest", c.delegate->find("read", 1)->data);
}

// Refused as soon as the bytes break a limit: none of these sends the terminator after the
// fault, and a terminator in the same arrival does not save a line before it.
TEST(PLX_QueuedSocketTest, TerminatorReadOverItsLineLimitsClosesWithCode6) {
  const char* arrivals[] = {
      "abcde\r\n",               // a line of 7 bytes
      "abcdef",                  // 6 bytes and no line end yet
      "a\r\nb\r\nc\r\n",         // a fourth line would be one too many
      "ab\r\nabcdefgh\r\n\r\n",  // the terminator comes after a line too long
  };
  for (const char* arrival : arrivals) {
    Connected c;
    // The longest arrival has 16 bytes, far below the overall maximum of 64, so it is a line limit
    // that closes the socket. Each arrival needs a new connection because the failure ends the one
    // before.
    c.socket->readDataToData(bytesOf("\r\n\r\n"), -1, 64, {PLX_QueuedSocket::CRLFData(), 6, 3}, 1);
    c.peer.send(arrival);
    ASSERT_TRUE(c.delegate->waitFor("disconnect")) << arrival;
    EXPECT_EQ(0u, c.delegate->count("read")) << arrival;
    EXPECT_EQ(Err::kReadMaxedOutError, c.delegate->find("disconnect")->error->code()) << arrival;
  }
}

TEST(PLX_QueuedSocketTest, ReadTimeoutExtendsOnTheManualClock) {
  // Installed before the sockets are created, so that their time-outs are measured on it.
  platform::ScopedManualClock clock;
  Connected c;
  // The elapsed value is the total time granted so far: at 10 the answer adds 5 seconds, and at 15
  // the answer 0 lets the read fail.
  c.delegate->readTimeoutAnswer = [](long, double elapsed, size_t) {
    return elapsed < 15 ? 5.0 : 0.0;
  };
  c.socket->readDataToLength(10, 10, 7);
  c.peer.send("abc");
  ASSERT_TRUE(c.delegate->waitFor("partialRead"));
  // At 9.5 seconds the limit of 10 has not been reached; the next half second reaches it exactly.
  // The callback then reports the 3 bytes that have arrived, so partial data does not restart the
  // time-out.
  RunLoop::main().runFor(9.5);
  EXPECT_EQ(0u, c.delegate->count("readTimeout"));
  RunLoop::main().runFor(0.5);
  ASSERT_TRUE(c.delegate->waitFor("readTimeout"));
  EXPECT_EQ(std::to_string(10.0), c.delegate->find("readTimeout")->data);
  EXPECT_EQ(3u, c.delegate->find("readTimeout")->length);
  EXPECT_EQ(7, c.delegate->find("readTimeout")->tag);

  c.socket->performBlock([] {});  // the extension has reached the socket queue
  RunLoop::main().runFor(5);
  ASSERT_TRUE(c.delegate->waitFor("readTimeout", 2));
  EXPECT_EQ(std::to_string(15.0), c.delegate->find("readTimeout", 1)->data);
  ASSERT_TRUE(c.delegate->waitFor("disconnect"));
  EXPECT_EQ(Err::kReadTimeoutError, c.delegate->find("disconnect")->error->code());
}

TEST(PLX_QueuedSocketTest, ConnectTimeoutOnTheManualClock) {
  platform::ScopedManualClock clock;
  TcpTestPeer full;
  // Nothing in this test accepts a connection, so the one made by "first" keeps its place in the
  // listener's queue until the end.
  const uint16_t port = full.listen(0);
  // Fill the listener's queue so that the next handshake gets no answer.
  TcpTestPeer first;
  ASSERT_TRUE(first.connect(port));
  SocketClient client;
  // The call succeeds because it only starts the attempt; the failure is reported later through
  // the disconnect callback, without a connect event before it.
  ASSERT_TRUE(client.socket->connectToHost("127.0.0.1", port, 5.0));
  RunLoop::main().runFor(4.9);
  EXPECT_EQ(0u, client.delegate->count("disconnect"));
  RunLoop::main().runFor(0.1);
  ASSERT_TRUE(client.delegate->waitFor("disconnect"));
  EXPECT_EQ(Err::kConnectTimeoutError, client.delegate->find("disconnect")->error->code());
  EXPECT_EQ(0u, client.delegate->count("connect"));
}

TEST(PLX_QueuedSocketTest, RefusedConnectReachesTheDelegate) {
  SocketClient client;
  uint16_t port = 0;
  {
    // The listener closes at the end of this scope, which leaves a port number that was valid a
    // moment ago but has nobody listening on it.
    TcpTestPeer gone;
    port = gone.listen();
  }
  ASSERT_TRUE(
      client.socket->connectToAddress(platform::SocketAddressData::ipv4Loopback(port).bytes()));
  ASSERT_TRUE(client.delegate->waitFor("disconnect"));
  const auto& error = *client.delegate->find("disconnect")->error;
  EXPECT_EQ("Error in connect() function", error.localizedFailureReason());
  EXPECT_EQ(0u, client.delegate->count("connect"));

  // Checks just the mapping of a lookup failure to its own domain; the text comes from outside the
  // socket, so it is only required not to be empty.
  const auto lookupError = Err::gaiError(platform::HostLookup::kNonRecoverableFailure);
  EXPECT_EQ(Err::kNetDbDomain, lookupError.domain());
  EXPECT_FALSE(lookupError.localizedDescription().empty());
}

TEST(PLX_QueuedSocketTest, LargeWriteReportsPartialProgressAndDeliversEveryByte) {
  Connected c;
  std::string payload(8 << 20, '\0');
  // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats, and
  // data displaced by fewer than 256 bytes would not compare equal.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  // The write cannot go out whole: both ends' buffers are small and the peer reads nothing
  // until the socket has reported part of it, so at most both buffers' worth leaves at once.
  ASSERT_TRUE(c.peer.limitReceiveBuffer(64 << 10));
  // The option needs the real descriptor, which is available only within the block. An ASSERT that
  // fails here leaves the lambda, not the test.
  c.socket->performBlock([&c] {
    const int size = 64 << 10;
    ASSERT_EQ(0, setsockopt(c.socket->socketFD(), SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)));
  });
  c.socket->writeData(bytesOf(payload), -1, 11);
  c.socket->writeData(Bytes{}, -1, 12);  // empty: dropped
  ASSERT_TRUE(c.delegate->waitFor("partialWrite"));
  // The write event stands for the whole 8 MiB, so it cannot come while the peer has read nothing;
  // reading on the next line is what lets the write finish.
  EXPECT_EQ(0u, c.delegate->count("write"));
  const std::string received = c.peer.receive(payload.size());
  ASSERT_TRUE(c.delegate->waitFor("write"));
  // Compared inside EXPECT_TRUE so that a mismatch does not print 8 MiB of bytes, as EXPECT_EQ
  // would.
  EXPECT_TRUE(received == payload);
  EXPECT_EQ(11, c.delegate->find("write")->tag);
  // Leaves time for a callback from the empty write; the count stays at 1 because that write
  // reports nothing.
  RunLoop::main().runFor(0.01);
  EXPECT_EQ(1u, c.delegate->count("write"));
}

TEST(PLX_QueuedSocketTest, DisconnectAfterWritingSendsWhatWasQueuedThenCloses) {
  Connected c;
  for (long tag = 1; tag <= 3; ++tag)
    c.socket->writeData(bytesOf("part" + std::to_string(tag)), -1, tag);
  c.socket->disconnectAfterWriting();
  // Both calls come after the close was requested and have no effect: the peer gets the 15 bytes
  // of the three parts, and the events show no fourth write and no read.
  c.socket->writeData(bytesOf("late"), -1, 4);
  c.socket->readDataWithTimeout(-1, 5);
  EXPECT_EQ("part1part2part3", c.peer.receiveUntilClosed());
  ASSERT_TRUE(c.delegate->waitFor("disconnect"));
  EXPECT_EQ((std::vector<std::string>{"connect", "write", "write", "write", "disconnect"}),
            c.delegate->kinds());
  // A close that this side asked for carries no error, unlike one caused by the peer or by a
  // time-out.
  EXPECT_FALSE(c.delegate->find("disconnect")->error);
  EXPECT_TRUE(c.socket->isDisconnected());
}

TEST(PLX_QueuedSocketTest, DisconnectAfterReadingWithNothingPendingClosesAtOnce) {
  Connected c;
  // With no read queued there is nothing to wait for, so the close must not depend on more data
  // arriving.
  c.socket->disconnectAfterReading();
  ASSERT_TRUE(c.delegate->waitFor("disconnect"));
  EXPECT_FALSE(c.delegate->find("disconnect")->error);
  EXPECT_TRUE(c.peer.waitForClose());
}

TEST(PLX_QueuedSocketTest, PeerHalfCloseEndsOrKeepsTheSocket) {
  {
    Connected c;
    // The peer ends only its sending direction, yet by default that closes the whole socket, with
    // the closed code.
    c.peer.shutdownWrite();
    ASSERT_TRUE(c.delegate->waitFor("disconnect"));
    EXPECT_EQ(Err::kClosedError, c.delegate->find("disconnect")->error->code());
  }
  {
    Connected c;
    c.socket->setAutoDisconnectOnClosedReadStream(false);
    c.socket->readDataToLength(5, -1, 1);
    c.peer.send("last!");
    c.peer.shutdownWrite();
    ASSERT_TRUE(c.delegate->waitFor("closeReadStream"));
    // Needs no wait of its own: the queued read is completed before the end of the read stream is
    // reported, so it is already recorded here.
    EXPECT_EQ("last!", c.delegate->find("read")->data);
    c.socket->writeData(bytesOf("still writable"), -1, 2);
    EXPECT_EQ("still writable", c.peer.receive(14));
    ASSERT_TRUE(c.delegate->waitFor("write"));
    EXPECT_EQ(0u, c.delegate->count("disconnect"));
    EXPECT_TRUE(c.socket->isConnected());
  }
}

TEST(PLX_QueuedSocketTest, PeerResetEndsTheConnectionWithAnError) {
  Connected c;
  // The read is still 97 bytes short at the reset, so its 3 bytes show up as partial progress and
  // never as a read. The kind of error is left open; only its presence is checked.
  c.socket->readDataToLength(100, -1, 1);
  c.peer.send("abc");
  ASSERT_TRUE(c.delegate->waitFor("partialRead"));
  c.peer.reset();
  ASSERT_TRUE(c.delegate->waitFor("disconnect"));
  EXPECT_TRUE(c.delegate->find("disconnect")->error);
  EXPECT_EQ(0u, c.delegate->count("read"));
}

TEST(PLX_QueuedSocketTest, CloseWithSuspendedReadSourceStillClosesTheDescriptor) {
  Connected c;
  // Bytes with no read queued suspend the read source.
  c.peer.send("unasked");
  // The empty block returns once the socket queue has run it, so the test is in step with that
  // queue before it lets a little more time pass.
  c.socket->performBlock([] {});
  RunLoop::main().runFor(0.05);
  c.socket->disconnect();
  EXPECT_TRUE(c.peer.waitForClose());
  ASSERT_TRUE(c.delegate->waitFor("disconnect"));
  EXPECT_FALSE(c.delegate->find("disconnect")->error);
  EXPECT_TRUE(c.socket->isDisconnected());
  // Closing clears the connection state but not the configuration, so the address preference still
  // has its default.
  EXPECT_TRUE(c.socket->isIPv4PreferredOverIPv6());
}

TEST(PLX_QueuedSocketTest, DroppingAConnectedSocketClosesItWithoutCallbacks) {
  Connected c;
  c.socket->readDataToLength(4, -1, 1);
  c.delegate->events.clear();  // the recorded callbacks hold the socket too
  // Drops the test's own reference while a read is still pending. The peer must see the close
  // although disconnect was not called, and the pending read must not lead to a disconnect event.
  c.socket.reset();
  EXPECT_TRUE(c.peer.waitForClose());
  RunLoop::main().runFor(0.01);
  EXPECT_EQ(0u, c.delegate->count("disconnect"));
}

TEST(PLX_QueuedSocketTest, AcceptsManyConnectionsOnBothFamilies) {
  SocketClient server;
  // Owns the accepted sockets: one that nobody holds would close, as the test above shows, and its
  // client would get no answer.
  std::vector<SocketPtr> connections;
  server.delegate->onAccept = [&](const SocketPtr& connection) {
    connections.push_back(connection);
    connection->readDataToData(PLX_QueuedSocket::LFData(), -1, 1);
  };
  server.delegate->onRead = [](const SocketPtr& connection, std::span<const uint8_t> data, long) {
    connection->writeData(bytesOf("echo:" + textOf(data)), -1, 2);
  };
  std::optional<platform::Error> error;
  // Port 0 lets the system choose a free port, which is then read back for the clients.
  ASSERT_TRUE(server.socket->acceptOnInterface(std::string("localhost"), 0, &error));
  const uint16_t port = server.socket->localPort();
  ASSERT_NE(0, port);

  constexpr int kClients = 40;
  std::vector<std::unique_ptr<TcpTestPeer>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<TcpTestPeer>());
    // The flag is true for odd numbers, so 20 of the 40 clients use each address family, all with
    // the same port number.
    ASSERT_TRUE(clients.back()->connect(port, i % 2 == 1)) << i;
    clients.back()->send(std::to_string(i) + "\n");
  }
  ASSERT_TRUE(server.delegate->waitFor("write", kClients));
  for (int i = 0; i < kClients; ++i) {
    // Each client expects its own number back, for example "echo:7\n" for client 7, so an answer
    // sent to the wrong connection is noticed.
    const std::string expected = "echo:" + std::to_string(i) + "\n";
    EXPECT_EQ(expected, clients[i]->receive(expected.size(), 5));
  }
  EXPECT_EQ(static_cast<size_t>(kClients), connections.size());

  server.socket->disconnect();
  for (auto& connection : connections) connection->disconnect();
  EXPECT_TRUE(clients[0]->waitForClose());
  // Once the listening socket is disconnected the port must take no new connection.
  TcpTestPeer late;
  EXPECT_FALSE(late.connect(port));
}

TEST(PLX_QueuedSocketTest, AddressHelpers) {
  const auto v6 = platform::SocketAddressData::fromNumericHost("fe80::1", 8009)->bytes();
  std::string host;
  uint16_t port = 0;
  EXPECT_TRUE(PLX_QueuedSocket::getHost(&host, &port, v6));
  EXPECT_EQ("fe80::1", host);
  EXPECT_EQ(8009, port);
  // An IPv6 socket address takes 28 bytes; cut to 20 it must be refused, although its family field
  // is still intact.
  EXPECT_FALSE(PLX_QueuedSocket::getHost(&host, &port, Bytes(v6.begin(), v6.begin() + 20)));
  EXPECT_EQ(std::nullopt, PLX_QueuedSocket::hostFromAddress(Bytes(4)));
  EXPECT_EQ(Bytes({'\r', '\n'}), PLX_QueuedSocket::CRLFData());
  EXPECT_EQ(Bytes{0}, PLX_QueuedSocket::ZeroData());
}

}  // namespace
