/*
 * Drives real UDP sockets over the loopback address through the main run loop. Sends and receives
 * are queued with a tag, and the outcome comes back later through the delegate with that tag, so
 * tests start work, run the loop until a condition holds and then read what the delegate recorded.
 * The tests cover refused and shortened datagrams, connected sockets, time-outs, both ways of
 * closing, and misuse that ends the process.
 */
#include "SetupLib/Source/AsyncUDPSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupLib/Source/tests/SetupLibTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"

namespace {

using platform::RunLoop;

struct Received {
  std::string text;
  long tag;
  std::string host;
};

// Stores the outcome of each callback by tag, with error codes in place of whole errors. The
// return value of the receive callback matters: false refuses the datagram and leaves the receive
// waiting for another.
class RecordingUDPDelegate : public AsyncUDPSocketDelegate {
 public:
  void onUDPSocketDidSendData(AsyncUDPSocket&, long tag) override { sent.push_back(tag); }
  void onUDPSocketDidNotSendData(AsyncUDPSocket&, long tag, const platform::Error& e) override {
    sendErrors.push_back({tag, e.code()});
  }
  bool onUDPSocketDidReceiveData(AsyncUDPSocket&, const std::vector<std::uint8_t>& data, long tag,
                                 const std::string& host, std::uint16_t) override {
    // Refuses one datagram only. The flag clears itself, so the next datagram is accepted under
    // the same tag.
    if (refuseNext) {
      refuseNext = false;
      return false;
    }
    received.push_back({std::string(data.begin(), data.end()), tag, host});
    return true;
  }
  void onUDPSocketDidNotReceiveData(AsyncUDPSocket&, long tag, const platform::Error& e) override {
    receiveErrors.push_back({tag, e.code()});
  }
  void onUDPSocketDidClose(AsyncUDPSocket&) override { ++closed; }

  std::vector<long> sent;
  std::vector<std::pair<long, long>> sendErrors;
  std::vector<Received> received;
  std::vector<std::pair<long, long>> receiveErrors;
  bool refuseNext = false;
  int closed = 0;
};

using setuptest::bytes;

// Two sockets with a delegate each. The delegates are declared first because members are
// initialised in order and each socket is created from its delegate. Only the receiver is bound
// here; the sender stays unbound until a test binds it or sends.
struct Pair {
  std::shared_ptr<RecordingUDPDelegate> senderDelegate = std::make_shared<RecordingUDPDelegate>();
  std::shared_ptr<RecordingUDPDelegate> receiverDelegate = std::make_shared<RecordingUDPDelegate>();
  std::shared_ptr<AsyncUDPSocket> sender = AsyncUDPSocket::create(senderDelegate);
  std::shared_ptr<AsyncUDPSocket> receiver = AsyncUDPSocket::create(receiverDelegate);
  // Port 0 lets the system choose a free port, so tests can't collide on a fixed number and must
  // ask port() for the real one.
  Pair() { EXPECT_TRUE(receiver->bindToAddress("127.0.0.1", 0)); }
  std::uint16_t port() { return receiver->localPort(); }
};

TEST(AsyncUDPSocketTest, SendsAndReceivesWithTagsAndRefusalKeepsTheReceive) {
  Pair pair;
  EXPECT_FALSE(pair.receiver->isIPv6());  // bound to an IPv4 address only
  pair.receiverDelegate->refuseNext = true;
  pair.receiver->receiveWithTimeout(-1, 7);
  ASSERT_TRUE(pair.sender->sendData(bytes("one"), "127.0.0.1", pair.port(), -1, 1));
  ASSERT_TRUE(pair.sender->sendData(bytes("two"), "127.0.0.1", pair.port(), -1, 2));
  // Empty data is refused at the call itself, so tag 3 appears neither among the sent tags nor as
  // a send error to wait for.
  EXPECT_FALSE(pair.sender->sendData({}, "127.0.0.1", pair.port(), -1, 3));
  ASSERT_TRUE(
      RunLoop::main().runUntil([&] { return !pair.receiverDelegate->received.empty(); }, 5));
  EXPECT_EQ(pair.senderDelegate->sent, (std::vector<long>{1, 2}));
  // The first datagram was refused; the same receive (tag 7) took the second.
  ASSERT_EQ(pair.receiverDelegate->received.size(), 1u);
  EXPECT_EQ(pair.receiverDelegate->received[0].text, "two");
  EXPECT_EQ(pair.receiverDelegate->received[0].tag, 7);
  EXPECT_EQ(pair.receiverDelegate->received[0].host, "127.0.0.1");
}

TEST(AsyncUDPSocketTest, LongDatagramsAreCutToTheMaximum) {
  Pair pair;
  pair.receiver->receiveWithTimeout(-1, 1);
  // Of the 20000 bytes only the first 9216 are delivered and the other 10784 are lost. The receive
  // still counts as a success, so the receiver gets no error to tell it of the cut.
  ASSERT_TRUE(pair.sender->sendData(std::vector<std::uint8_t>(20000, 'x'), "127.0.0.1", pair.port(),
                                    -1, 1));
  ASSERT_TRUE(
      RunLoop::main().runUntil([&] { return !pair.receiverDelegate->received.empty(); }, 5));
  EXPECT_EQ(pair.receiverDelegate->received[0].text.size(), 9216u);
}

TEST(AsyncUDPSocketTest, ConnectedSocketSkipsOtherSenders) {
  Pair pair;
  auto stranger = AsyncUDPSocket::create();
  // The sender must be bound before the receiver connects, because its port number is needed as
  // the peer's address.
  ASSERT_TRUE(pair.sender->bindToAddress("127.0.0.1", 0));
  ASSERT_TRUE(pair.receiver->connectToHost("127.0.0.1", pair.sender->localPort()));
  EXPECT_TRUE(pair.receiver->isConnected());
  EXPECT_FALSE(pair.receiver->sendData(bytes("x"), "127.0.0.1", 9, -1, 0));  // connected
  pair.receiver->receiveWithTimeout(-1, 1);
  ASSERT_TRUE(stranger->sendData(bytes("stranger"), "127.0.0.1", pair.port(), -1, 0));
  // The condition never holds, so this simply runs the loop for 0.2 s. That gives the stranger's
  // datagram time to arrive and be skipped before the peer sends, while the one pending receive
  // stays in place.
  RunLoop::main().runUntil([&] { return false; }, 0.2);
  ASSERT_TRUE(pair.sender->sendData(bytes("peer"), "127.0.0.1", pair.port(), -1, 0));
  ASSERT_TRUE(
      RunLoop::main().runUntil([&] { return !pair.receiverDelegate->received.empty(); }, 5));
  EXPECT_EQ(pair.receiverDelegate->received[0].text, "peer");
}

TEST(AsyncUDPSocketTest, TimeOutStartsWhenTheReceiveBecomesCurrent) {
  platform::ScopedManualClock clock;
  Pair pair;
  pair.receiver->receiveWithTimeout(2.0, 1);
  pair.receiver->receiveWithTimeout(2.0, 2);
  RunLoop::main().runFor(1.5);
  EXPECT_TRUE(pair.receiverDelegate->receiveErrors.empty());
  // The total is now 2.1 s, past the first receive's limit of 2 s. Only tag 1 fails: the second
  // receive was queued at the same moment, but its own 2 s begin when the first one ends.
  RunLoop::main().runFor(0.6);
  EXPECT_EQ(pair.receiverDelegate->receiveErrors,
            (std::vector<std::pair<long, long>>{{1, AsyncUDPSocket::kReceiveTimeoutError}}));
  RunLoop::main().runFor(1.8);  // the second became current at 2.0 s: 1.9 s of its 2 s
  EXPECT_EQ(pair.receiverDelegate->receiveErrors.size(), 1u);
  // At 4.1 s in all, the second receive has passed its own limit, which lies at 2.0 + 2.0 = 4.0 s.
  RunLoop::main().runFor(0.2);
  EXPECT_EQ(pair.receiverDelegate->receiveErrors.size(), 2u);
}

TEST(AsyncUDPSocketTest, CloseReportsOnALaterPassAndRefusesWork) {
  Pair pair;
  pair.receiver->close();
  EXPECT_TRUE(pair.receiver->isClosed());
  EXPECT_FALSE(pair.receiver->isConnected());
  // The socket counts as closed at once, but the delegate hears of it on the next pass of the run
  // loop, so it is never called from inside close().
  EXPECT_EQ(pair.receiverDelegate->closed, 0);
  RunLoop::main().runReady();
  EXPECT_EQ(pair.receiverDelegate->closed, 1);
  EXPECT_FALSE(pair.receiver->sendData(bytes("x"), "127.0.0.1", 9, -1, 0));
  pair.receiver->receiveWithTimeout(-1, 0);  // ignored
}

TEST(AsyncUDPSocketTest, SendingBindsAndDeferredCloseWaitsForTheSends) {
  Pair pair;
  ASSERT_TRUE(pair.sender->sendData(bytes("x"), "127.0.0.1", pair.port(), -1, 1));
  // The send already queued is carried out and reported before the close, while new sends are
  // refused from this call on. That is why tag 2 is missing from the sent list.
  pair.sender->closeAfterSending();
  EXPECT_FALSE(pair.sender->sendData(bytes("y"), "127.0.0.1", pair.port(), -1, 2));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return pair.senderDelegate->closed == 1; }, 5));
  EXPECT_EQ(pair.senderDelegate->sent, (std::vector<long>{1}));
}

TEST(AsyncUDPSocketTest, BroadcastWithoutIPv4SucceedsAndBadAddressesFail) {
  auto ipv6 = AsyncUDPSocket::createIPv6();
  // An IPv6-only socket has no IPv4 side on which to set the broadcast option, and this counts as
  // success, not as an error.
  EXPECT_TRUE(ipv6->enableBroadcast(true));
  platform::Error error("", 0);
  // Three bytes are too few for a socket address. The call returns false and replaces the
  // placeholder error with a code and a message.
  EXPECT_FALSE(ipv6->connectToAddress({1, 2, 3}, &error));
  EXPECT_EQ(error.code(), AsyncUDPSocket::kBadParamError);
  EXPECT_EQ(error.localizedDescription(), "remoteAddr parameter is not a valid address");
}

using AsyncUDPSocketDeathTest = ::testing::Test;

TEST(AsyncUDPSocketDeathTest, MisuseIsAProgrammingError) {
  EXPECT_DEATH(
      {
        auto socket = AsyncUDPSocket::create();
        socket->joinMulticastGroup("239.255.255.250");
      },
      "Must bind a socket before joining a multicast group.");
  EXPECT_DEATH(
      {
        auto socket = AsyncUDPSocket::create();
        socket->bindToPort(0);
        socket->bindToPort(0);
      },
      "Cannot bind a socket more than once.");
  EXPECT_DEATH(
      {
        auto socket = AsyncUDPSocket::create();
        socket->close();
        socket->bindToPort(0);
      },
      "The socket is closed.");
}

}  // namespace
