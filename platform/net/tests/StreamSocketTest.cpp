/*
 * Drives StreamSocket over real loopback connections in a single thread: opening, connecting,
 * transferring, closing and failing. Pair supplies a connected client and server to the tests that
 * need traffic, and readText takes what one side has received. Errors come back as errno values
 * inside the results, with 0 for success.
 */
#include "platform/net/StreamSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/net/PosixError.h"

namespace platform {
namespace {

// A listener on a free loopback port.
StreamSocket listenOnLoopback() {
  auto opened = StreamSocket::open(StreamSocket::Family::kIPv4);
  EXPECT_EQ(0, opened.error);
  EXPECT_EQ(0, opened.socket.setReuseAddress());
  // Port 0 lets the kernel pick a free port, which callers read back through localAddress().
  EXPECT_EQ(0, opened.socket.bind(SocketAddressData::ipv4Loopback(0)));
  EXPECT_EQ(0, opened.socket.listen(8));
  return std::move(opened.socket);
}

// A connected pair: the client and the connection the listener accepted.
struct Pair {
  StreamSocket listener = listenOnLoopback();
  StreamSocket client = StreamSocket::open(StreamSocket::Family::kIPv4).socket;
  StreamSocket server;
  SocketAddressData peer;

  Pair() {
    const uint16_t port = listener.localAddress()->port();
    // This blocking connect returns before accept is called, because the kernel completes the
    // handshake into the listen backlog. That is why one thread can play both sides.
    EXPECT_EQ(0, client.connect(SocketAddressData::ipv4Loopback(port)));
    auto accepted = listener.accept(&peer);
    EXPECT_EQ(0, accepted.error);
    server = std::move(accepted.socket);
  }
};

std::string readText(const StreamSocket& socket) {
  char buffer[16];
  // Reads once, so expected texts must fit in 16 bytes. Zero bytes gives an empty string, which
  // the tests take as end of stream.
  const auto transfer = socket.read(buffer, sizeof(buffer));
  EXPECT_EQ(0, transfer.error);
  return std::string(buffer, transfer.bytes);
}

TEST(StreamSocketTest, ConnectAcceptAndTalkOverLoopback) {
  Pair pair;
  EXPECT_EQ(pair.client.localAddress()->port(), pair.peer.port());
  EXPECT_EQ(pair.listener.localAddress()->port(), pair.client.peerAddress()->port());

  EXPECT_EQ(3u, pair.client.write("abc", 3).bytes);
  EXPECT_EQ(0, pair.client.shutdownWrite());
  EXPECT_EQ("abc", readText(pair.server));
  EXPECT_EQ("", readText(pair.server)) << "end of stream";
  EXPECT_TRUE(pair.server.isWritableNow());

  // Non-blocking: nothing to read or accept yet is "would block", not a failure.
  EXPECT_EQ(0, pair.client.setNonBlocking());
  char byte;
  // The server side is still open and has sent nothing, so a result of zero bytes would wrongly
  // mean end of stream.
  EXPECT_TRUE(pair.client.read(&byte, 1).wouldBlock());
  EXPECT_EQ(0, pair.listener.setNonBlocking());
  EXPECT_EQ(EAGAIN, pair.listener.accept().error);
}

TEST(StreamSocketTest, TheDescriptorClosesWithItsOwner) {
  Pair pair;
  {
    StreamSocket moved = std::move(pair.server);
    EXPECT_FALSE(pair.server.isOpen());
    EXPECT_TRUE(moved.isOpen());
  }
  EXPECT_EQ("", readText(pair.client)) << "the peer sees the end once the owner is gone";

  // A duplicate outlives the socket it was made from.
  Pair second;
  auto copy = second.server.duplicate();
  ASSERT_EQ(0, copy.error);
  second.server.close();
  // Closing one descriptor does not end the connection while a duplicate still refers to it.
  EXPECT_EQ(2u, copy.socket.write("hi", 2).bytes);
  EXPECT_EQ("hi", readText(second.client));
}

TEST(StreamSocketTest, FailuresComeBackAsErrnoValues) {
  // The temporary listener is destroyed at the end of this statement, so nobody listens on the
  // port when connect runs.
  const uint16_t freed = listenOnLoopback().localAddress()->port();
  auto refused = StreamSocket::open(StreamSocket::Family::kIPv4);
  const int error = refused.socket.connect(SocketAddressData::ipv4Loopback(freed));
  EXPECT_EQ(ECONNREFUSED, error);
  const Error posix = posixError(error, "Error in connect() function");
  EXPECT_EQ(kPosixErrorDomain, posix.domain());
  EXPECT_EQ("Error in connect() function", posix.localizedFailureReason());

  // A default-constructed socket has no descriptor.
  const StreamSocket closed;
  EXPECT_EQ(EBADF, closed.bind(SocketAddressData::ipv4Loopback(0)));
  EXPECT_EQ(EBADF, closed.write("x", 1).error);
  EXPECT_EQ(EBADF, closed.accept().error);
  EXPECT_FALSE(closed.peerAddress());
  EXPECT_FALSE(closed.isWritableNow());
}

}  // namespace
}  // namespace platform
