/*
 * Exercises QueuedUdpSocket over loopback: configuration, binding, connecting, sending, receiving,
 * filters, closing, raw descriptors and address helpers. The usual path is to build a Client, put
 * a PythonUdpPeer at the other end, queue work on the socket and wait for delegate events by kind
 * and count. Tags tie each send or refusal to its datagram. Where a test must show that nothing
 * more happened, it drains the delegate first, often after an empty performBlock that lets the
 * socket queue finish earlier work.
 */
#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "ThirdParty/AsyncSocket/tests/UdpTestSupport.h"
#include "platform/core/DispatchSemaphore.h"
#include "platform/net/PosixError.h"
#include "platform/net/SocketAddressData.h"

namespace udptest {
namespace {

using platform::SocketAddressData;

// With port 0 a bind lets the system choose a free port, so tests do not compete for fixed ones.
Bytes loopback4(uint16_t port) {
  return SocketAddressData::ipv4Loopback(port).bytes();
}
Bytes loopback6(uint16_t port) {
  return SocketAddressData::ipv6Loopback(port).bytes();
}

// The refused calls here return false and fill error instead of telling the delegate, which is why
// the event list must still be empty at the end.
TEST(QueuedUdpSocketTest, NewSocketStateConfigurationAndRefusals) {
  Client client;
  auto& socket = *client.socket;
  EXPECT_TRUE(socket.isClosed());
  EXPECT_FALSE(socket.isConnected());
  EXPECT_TRUE(socket.isIPv4() && socket.isIPv6());
  EXPECT_TRUE(socket.isIPVersionNeutral());
  socket.setPreferIPv4();
  // The later preference replaces the earlier one, so only IPv6 is preferred after both calls.
  socket.setPreferIPv6();
  EXPECT_TRUE(socket.isIPv6Preferred());
  EXPECT_FALSE(socket.isIPv4Preferred());
  socket.setIPVersionNeutral();
  EXPECT_TRUE(socket.isIPVersionNeutral());
  socket.setIPv4Enabled(false);
  EXPECT_FALSE(socket.isIPv4());
  // IPv4 is switched on again so that the refusals below come from a socket with both families
  // enabled.
  socket.setIPv4Enabled(true);
  // LongDatagramsAreCutToTheReceiveMaximum depends on this default for its first datagram.
  EXPECT_EQ(socket.maxReceiveIPv4BufferSize(), 9216);
  EXPECT_EQ(socket.maxReceiveIPv6BufferSize(), 9216u);

  std::optional<platform::Error> error;
  EXPECT_FALSE(socket.receiveOnce(&error));
  EXPECT_EQ(error->code(), Err::kBadConfigError);
  EXPECT_EQ(error->localizedDescription(),
            "Must bind socket before you can receive data. You can do this explicitly via bind, "
            "or implicitly via connect or by sending data.");
  EXPECT_FALSE(socket.connectToHost("", 9, &error));
  EXPECT_EQ(error->localizedDescription(),
            "The host param is nil. Should be domain name or IP address string.");
  EXPECT_FALSE(socket.joinMulticastGroup("239.1.2.3", &error));
  EXPECT_EQ(error->localizedDescription(), "Must bind a socket before joining a multicast group.");
  // A bind that fails on its interface must leave no descriptor behind, or the close at the end of
  // this test would produce a callback.
  EXPECT_FALSE(socket.bindToPort(0, std::string("no-such-interface0"), &error));
  EXPECT_EQ(error->code(), Err::kBadParamError);
  // Three bytes are too few for a socket address of either family, so the length has to be checked
  // before the bytes are read as one.
  EXPECT_FALSE(socket.connectToAddress(Bytes{2, 0, 1}, &error));  // a caller's mistake, no crash
  EXPECT_EQ(error->localizedDescription(), "A valid IPv4 or IPv6 address was not given");

  // Without a delegate queue nothing is told, and the calls that need one refuse.
  socket.synchronouslySetDelegateQueue(nullptr);
  EXPECT_FALSE(socket.bindToPort(0, &error));
  EXPECT_EQ(error->localizedDescription(),
            "Attempting to use socket without a delegate queue. Set a delegate queue first.");
  // Now both the delegate and its queue are gone, and the error names the delegate: connecting
  // checks for that one first.
  socket.synchronouslySetDelegate({});
  EXPECT_FALSE(socket.connectToAddress(loopback4(9), &error));
  EXPECT_EQ(error->localizedDescription(),
            "Attempting to use socket without a delegate. Set a delegate first.");

  // A socket that never had descriptors closes without a callback.
  socket.synchronouslySetDelegate(client.delegate, platform::DispatchQueue::main());
  socket.close();
  client.delegate->drain();
  EXPECT_TRUE(client.delegate->events().empty());
}

// Covers three ways the families get settled: a bind to a port alone keeps both, a bind to an
// address keeps that address's family, and a connect keeps the family of the peer.
TEST(QueuedUdpSocketTest, BindingDecidesTheFamiliesInUse) {
  std::optional<platform::Error> error;
  Client both;
  ASSERT_TRUE(both.socket->bindToPort(0, &error));
  EXPECT_FALSE(both.socket->isClosed());
  EXPECT_TRUE(both.socket->isIPv4() && both.socket->isIPv6());
  EXPECT_NE(both.socket->localPortIPv4(), 0);
  EXPECT_NE(both.socket->localPortIPv6(), 0);
  EXPECT_FALSE(both.socket->bindToPort(0, &error));
  EXPECT_EQ(error->localizedDescription(), "Cannot bind a socket more than once.");
  EXPECT_FALSE(both.socket->joinMulticastGroup("not-a-group", &error));
  EXPECT_EQ(error->localizedDescription(), "Unknown group. Specify valid group IP address.");

  Client ipv6;
  // An IPv6 address gives up IPv4, which is why the IPv4 group and the IPv4 destination below are
  // refused.
  ASSERT_TRUE(ipv6.socket->bindToAddress(loopback6(0), &error));
  EXPECT_FALSE(ipv6.socket->isIPv4());
  EXPECT_EQ(ipv6.socket->localHost(), "::1");
  EXPECT_EQ(QueuedUdpSocket::hostFromAddress(*ipv6.socket->localAddress()), "::1");
  EXPECT_FALSE(ipv6.socket->joinMulticastGroup("239.1.2.3", &error));
  EXPECT_EQ(error->localizedDescription(),
            "Socket, group, and interface do not have matching IP versions");
  // Broadcast does not exist in IPv6, and the call refuses it without filling error. The message
  // of the failed join must be cleared first, or the check after the call would see that old one.
  error.reset();
  EXPECT_FALSE(ipv6.socket->enableBroadcast(true, &error));
  EXPECT_FALSE(error);
  // A destination only IPv4 can reach is refused for that datagram.
  ipv6.socket->sendData(dataOf("x"), loopback4(9), -1, 7);
  ASSERT_TRUE(ipv6.delegate->waitFor("notSend"));
  EXPECT_EQ(ipv6.delegate->eventsOf("notSend")[0].error->localizedDescription(),
            "IPv4 has been deactivated due to bind/connect, and DNS lookup found no IPv6 "
            "address(es).");

  // A connect request waits behind the datagrams queued before it (here one that a filter
  // holds), and while it waits the socket is connecting.
  Client connecting;
  platform::DispatchSemaphore release(0);
  // The filter waits on a queue of its own, so this thread can go on to make the calls below while
  // the first datagram is held.
  connecting.socket->setSendFilter(
      [&](const Bytes&, const Bytes&, long) {
        release.wait();
        return true;
      },
      platform::DispatchQueue::createSerial("test.filter"));
  connecting.socket->sendData(dataOf("first"), loopback4(9), -1, 1);
  // True means only that the request was accepted into the queue; the outcome comes later as a
  // connect event.
  ASSERT_TRUE(connecting.socket->connectToHost("localhost", 9, &error));
  EXPECT_FALSE(connecting.socket->bindToPort(0, &error));
  EXPECT_EQ(error->localizedDescription(),
            "Cannot bind after connecting. If needed, bind first, then connect.");
  EXPECT_FALSE(connecting.socket->connectToHost("localhost", 9, &error));
  EXPECT_EQ(error->localizedDescription(), "Cannot connect a socket more than once.");
  // The filter is let go only after both refusals are checked, so that they meet a connect request
  // still waiting.
  release.signal();
  ASSERT_TRUE(connecting.delegate->waitFor("connect"));
  // The order shows that the connect request did not overtake the datagram queued before it.
  EXPECT_EQ(connecting.delegate->kinds(), (std::vector<std::string>{"send", "connect"}));
  // "localhost" may resolve to both families; with no preference set, the IPv4 address is taken
  // and IPv6 is given up.
  EXPECT_EQ(connecting.delegate->eventsOf("connect")[0].host, "127.0.0.1");
  EXPECT_EQ(connecting.socket->connectedPort(), 9);
  EXPECT_FALSE(connecting.socket->isIPv6());
}

TEST(QueuedUdpSocketTest, ExchangesDatagramsWithAPeerInBothFamilies) {
  for (const bool ipv6 : {false, true}) {
    SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
    const std::string host = ipv6 ? "::1" : "127.0.0.1";
    // With true as the last argument the peer sends back what it gets, and the receive checks
    // below count on those three answers.
    PythonUdpPeer peer(ipv6, host, true);
    ASSERT_NE(peer.port(), 0);
    Client client;
    auto& socket = *client.socket;
    EXPECT_EQ(socket.localPort(), 0);
    if (ipv6) socket.setPreferIPv6();  // "localhost" names both families
    // No bind comes first: sending is enough to open and bind the socket, and the port it got is
    // read further down.
    socket.sendData(dataOf("by name"), host, peer.port(), -1, 1);
    socket.sendData(dataOf("by address"), ipv6 ? loopback6(peer.port()) : loopback4(peer.port()),
                    -1, 2);
    socket.sendData(dataOf("third"), "localhost", peer.port(), -1, 3);
    socket.sendData(std::make_shared<const Bytes>(), 4);  // nothing to send, no callback
    ASSERT_TRUE(client.delegate->waitFor("send", 3));
    std::vector<long> tags;
    for (const auto& event : client.delegate->eventsOf("send")) tags.push_back(event.tag);
    // The first and third datagrams name a host and the second carries a ready address, yet the
    // second must not overtake the first.
    EXPECT_EQ(tags, (std::vector<long>{1, 2, 3}));
    const uint16_t localPort = ipv6 ? socket.localPortIPv6() : socket.localPortIPv4();
    EXPECT_NE(localPort, 0);  // the first datagram bound the socket

    // Answers may have arrived before this call. The system keeps them for the descriptor until
    // the socket starts to read.
    ASSERT_TRUE(socket.beginReceiving());
    ASSERT_TRUE(client.delegate->waitFor("receive", 3));
    const auto received = client.delegate->eventsOf("receive");
    EXPECT_EQ(received[0].data, "by name");
    EXPECT_EQ(received[2].data, "third");
    EXPECT_EQ(received[0].host, host);
    EXPECT_EQ(received[0].port, peer.port());
    ASSERT_TRUE(peer.waitForDatagrams(3));
    EXPECT_EQ(peer.received()[1], host + " " + std::to_string(localPort) + " by address");
  }
}

TEST(QueuedUdpSocketTest, ConnectedSocketTalksToItsPeerOnly) {
  PythonUdpPeer peer(false, "127.0.0.1");
  PythonUdpPeer stranger(false, "127.0.0.1");
  Client client;
  auto& socket = *client.socket;
  // The sends below are queued without waiting for the connect event; the connect request stands
  // ahead of them in the same queue.
  ASSERT_TRUE(socket.connectToAddress(loopback4(peer.port())));
  socket.sendData(dataOf("hello"), 1);
  socket.sendData(dataOf("elsewhere"), "127.0.0.1", stranger.port(), -1, 2);
  socket.sendData(dataOf("there"), loopback4(stranger.port()), -1, 3);
  // A destination is refused on a connected socket whether it is given as host and port or as
  // address bytes, and each refusal costs only its own datagram.
  ASSERT_TRUE(client.delegate->waitFor("notSend", 2));
  EXPECT_EQ(client.delegate->kinds(),
            (std::vector<std::string>{"connect", "send", "notSend", "notSend"}));
  EXPECT_EQ(client.delegate->eventsOf("notSend")[0].error->localizedDescription(),
            "Cannot specify destination of packet for connected socket");
  EXPECT_TRUE(socket.isConnected());
  EXPECT_EQ(socket.connectedHost(), "127.0.0.1");
  EXPECT_EQ(socket.connectedPort(), peer.port());
  ASSERT_TRUE(peer.waitForDatagrams(1));
  EXPECT_EQ(peer.received()[0], "127.0.0.1 " + std::to_string(socket.localPort()) + " hello");

  ASSERT_TRUE(socket.beginReceiving());
  // The stranger sends before the peer does, so if its datagram were let through it would show in
  // the count after the drain.
  ASSERT_TRUE(stranger.send("127.0.0.1", socket.localPort(), bytesOf("intruder")));
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), bytesOf("answer")));
  ASSERT_TRUE(client.delegate->waitFor("receive"));
  client.delegate->drain();
  EXPECT_EQ(client.delegate->eventsOf("receive").size(), 1u);
  EXPECT_EQ(client.delegate->eventsOf("receive")[0].data, "answer");
}

// On a stream a read of zero bytes means the end, but a datagram may have length zero. It must be
// delivered with its sender, and reading must go on, as the datagram "after" proves.
TEST(QueuedUdpSocketTest, AnEmptyDatagramIsADatagram) {
  PythonUdpPeer peer(false, "127.0.0.1");
  Client client;
  auto& socket = *client.socket;
  ASSERT_TRUE(socket.bindToAddress(loopback4(0)));
  ASSERT_TRUE(socket.beginReceiving());
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), {}));
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), bytesOf("after")));
  ASSERT_TRUE(client.delegate->waitFor("receive", 2));
  const auto received = client.delegate->eventsOf("receive");
  EXPECT_EQ(received[0].data, "");
  EXPECT_EQ(received[0].port, peer.port());
  EXPECT_EQ(received[1].data, "after");
  EXPECT_FALSE(socket.isClosed());
  EXPECT_EQ(client.delegate->count("close"), 0u);
}

TEST(QueuedUdpSocketTest, ADatagramTheSystemRefusesDoesNotStopTheQueue) {
  PythonUdpPeer peer(false, "127.0.0.1");
  Client client;
  auto& socket = *client.socket;
  // An IPv4 datagram carries at most 65507 bytes of data (65535 less 20 for the IP header and 8
  // for the UDP header), so the system refuses 70000 with EMSGSIZE.
  socket.sendData(std::make_shared<const Bytes>(70000, 'x'), loopback4(peer.port()), -1, 1);
  socket.sendData(dataOf("fits"), loopback4(peer.port()), -1, 2);
  ASSERT_TRUE(client.delegate->waitFor("send"));
  const auto refused = client.delegate->eventsOf("notSend");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].tag, 1);
  EXPECT_EQ(*refused[0].error, platform::posixError(EMSGSIZE));
  EXPECT_EQ(refused[0].error->localizedFailureReason(), "Error in send() function.");
  ASSERT_TRUE(peer.waitForDatagrams(1));
  EXPECT_FALSE(socket.isClosed());

  // A failure of the descriptor itself closes the socket.
  socket.performBlock([&] { ::shutdown(socket.socket4FD(), SHUT_WR); });
  // With its write side shut down the descriptor answers EPIPE, which would meet the following
  // datagrams as well. The error therefore arrives with close and not with notSend.
  socket.sendData(dataOf("nowhere"), loopback4(peer.port()), -1, 3);
  ASSERT_TRUE(client.delegate->waitFor("close"));
  EXPECT_EQ(*client.delegate->eventsOf("close")[0].error, platform::posixError(EPIPE));
  EXPECT_TRUE(socket.isClosed());
}

TEST(QueuedUdpSocketTest, RefusalsReportedByThePeerConcernOneDatagram) {
  uint16_t closedPort = 0;
  {
    // This peer lives just long enough to yield a port number; after the block nothing listens
    // there.
    PythonUdpPeer gone(false, "127.0.0.1");
    closedPort = gone.port();
  }
  Client client;
  auto& socket = *client.socket;
  ASSERT_TRUE(socket.connectToAddress(loopback4(closedPort)));
  // A datagram ends as either send or notSend and tags count up from 1, so the two counts together
  // reach the tag once it has been answered: for tag 3, two sent and one refused are enough.
  const auto reported = [&](long tag) {
    return platform::RunLoop::main().runUntil(
        [&] {
          return client.delegate->count("send") + client.delegate->count("notSend") >=
                 static_cast<size_t>(tag);
        },
        10);
  };
  // The refusal comes back to a later send: keep sending until one is refused.
  long tag = 0;
  // The refusal travels back as a separate message and is reported by a later call on the
  // connected descriptor, so which send meets it is not fixed. The limit of 50 keeps the loop from
  // running on if none does.
  while (client.delegate->count("notSend") == 0 && tag < 50) {
    socket.sendData(dataOf("knock"), ++tag);
    ASSERT_TRUE(reported(tag));
  }
  ASSERT_EQ(client.delegate->count("notSend"), 1u);
  EXPECT_EQ(*client.delegate->eventsOf("notSend")[0].error, platform::posixError(ECONNREFUSED));
  // This one may be sent or refused; what matters is that the queue still gives an answer after a
  // refusal.
  socket.sendData(dataOf("again"), ++tag);
  ASSERT_TRUE(reported(tag));

  // While receiving, the report of the last refused datagram reaches the read side; the socket
  // stays open and takes the next datagram from its peer, back on that port.
  ASSERT_TRUE(socket.beginReceiving());
  socket.sendData(dataOf("last"), ++tag);
  ASSERT_TRUE(reported(tag));
  // The connected socket accepts datagrams only from the address and port it was connected to, so
  // the new peer must take the very port that was closed.
  PythonUdpPeer back(false, "127.0.0.1", false, closedPort);
  ASSERT_EQ(back.port(), closedPort);
  ASSERT_TRUE(back.send("127.0.0.1", socket.localPort(), bytesOf("alive")));
  ASSERT_TRUE(client.delegate->waitFor("receive"));
  EXPECT_EQ(client.delegate->eventsOf("receive")[0].data, "alive");
  EXPECT_FALSE(socket.isClosed());
  EXPECT_EQ(client.delegate->count("close"), 0u);
}

TEST(QueuedUdpSocketTest, ReceivingOnceDeliversOneDatagramPerRequest) {
  PythonUdpPeer peer(false, "127.0.0.1");
  Client client;
  auto& socket = *client.socket;
  ASSERT_TRUE(socket.bindToAddress(loopback4(0)));
  // Both datagrams are sent before any request, so the second is there to be read if the socket
  // took more than it was asked for.
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), bytesOf("one")));
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), bytesOf("two")));
  ASSERT_TRUE(socket.receiveOnce());
  ASSERT_TRUE(client.delegate->waitFor("receive"));
  // The empty block returns after the work queued before it, and the drain then lets pending
  // callbacks run. Without the two, the count could be taken before an unwanted second delivery
  // shows up.
  socket.performBlock([] {});
  client.delegate->drain();
  EXPECT_EQ(client.delegate->count("receive"), 1u);
  ASSERT_TRUE(socket.receiveOnce());
  ASSERT_TRUE(client.delegate->waitFor("receive", 2));
  EXPECT_EQ(client.delegate->eventsOf("receive")[1].data, "two");

  // Datagrams that arrive while paused wait for the next request.
  ASSERT_TRUE(socket.beginReceiving());
  // Pausing straight after starting leaves the socket bound. "three" stays with the system, so the
  // count remains 2 until receiving begins again.
  socket.pauseReceiving();
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), bytesOf("three")));
  socket.performBlock([] {});
  client.delegate->drain();
  EXPECT_EQ(client.delegate->count("receive"), 2u);
  ASSERT_TRUE(socket.beginReceiving());
  ASSERT_TRUE(client.delegate->waitFor("receive", 3));
}

TEST(QueuedUdpSocketTest, LongDatagramsAreCutToTheReceiveMaximum) {
  PythonUdpPeer peer(false, "127.0.0.1");
  Client client;
  auto& socket = *client.socket;
  ASSERT_TRUE(socket.bindToAddress(loopback4(0)));
  ASSERT_TRUE(socket.beginReceiving());
  const Bytes long10k(10000, 'a');
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), long10k));
  ASSERT_TRUE(client.delegate->waitFor("receive"));
  // The other 784 of the 10000 bytes are lost: the rest of a cut datagram is not delivered as a
  // second one.
  EXPECT_EQ(client.delegate->eventsOf("receive")[0].data.size(), 9216u);
  // The new maximum is set while the socket is already receiving and must hold for the next
  // datagram.
  socket.setMaxReceiveIPv4BufferSize(65535);
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), long10k));
  ASSERT_TRUE(client.delegate->waitFor("receive", 2));
  EXPECT_EQ(client.delegate->eventsOf("receive")[1].data.size(), 10000u);
}

TEST(QueuedUdpSocketTest, FiltersDecideWhatLeavesAndWhatIsDelivered) {
  PythonUdpPeer peer(false, "127.0.0.1");
  Client client;
  auto& socket = *client.socket;
  ASSERT_TRUE(socket.bindToAddress(loopback4(0)));
  const auto filterQueue = platform::DispatchQueue::createSerial("test.filter");
  // The second pass replaces the filters of the first, so the synchronous pair is in force for the
  // datagrams below. The asynchronous receive filter is tried at the end.
  for (const bool asynchronous : {true, false}) {
    socket.setSendFilter(
        [](const Bytes& data, const Bytes&, long) { return textOf(data) != "secret"; }, filterQueue,
        asynchronous);
    // Whatever the filter stores in context travels with the datagram to the delegate, where it is
    // checked as "seen signal".
    socket.setReceiveFilter(
        [](const Bytes& data, const Bytes&, QueuedUdpSocket::FilterContext* context) {
          *context = std::make_shared<std::string>("seen " + textOf(data));
          return textOf(data) != "noise";
        },
        filterQueue, asynchronous);
  }
  socket.sendData(dataOf("secret"), loopback4(peer.port()), -1, 1);
  socket.sendData(dataOf("public"), loopback4(peer.port()), -1, 2);
  ASSERT_TRUE(client.delegate->waitFor("send", 2));  // both reported as sent
  ASSERT_TRUE(peer.waitForDatagrams(1));
  socket.performBlock([] {});
  // "secret" was queued ahead of "public", so its absence once "public" has arrived means it was
  // held back and is not merely late.
  EXPECT_EQ(
      peer.received(),
      (std::vector<std::string>{"127.0.0.1 " + std::to_string(socket.localPort()) + " public"}));

  // Receiving once: a refused datagram makes the socket read on; the first allowed one ends it.
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), bytesOf("noise")));
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), bytesOf("signal")));
  ASSERT_TRUE(peer.send("127.0.0.1", socket.localPort(), bytesOf("later")));
  ASSERT_TRUE(socket.receiveOnce());
  ASSERT_TRUE(client.delegate->waitFor("receive"));
  socket.performBlock([] {});
  client.delegate->drain();
  const auto received = client.delegate->eventsOf("receive");
  // One request skips "noise", delivers "signal" and stops there. "later" stays unread until the
  // next request.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].data, "signal");
  EXPECT_EQ(*std::static_pointer_cast<std::string>(received[0].context), "seen signal");

  // An asynchronous filter answers on its own queue.
  socket.setReceiveFilter([](const Bytes& data, const Bytes&,
                             QueuedUdpSocket::FilterContext*) { return textOf(data) != "noise"; },
                          filterQueue, true);
  ASSERT_TRUE(socket.receiveOnce());
  ASSERT_TRUE(client.delegate->waitFor("receive", 2));
  EXPECT_EQ(client.delegate->eventsOf("receive")[1].data, "later");
}

TEST(QueuedUdpSocketTest, ClosingAfterSendingWaitsForTheQueue) {
  PythonUdpPeer peer(false, "127.0.0.1");
  Client client;
  client.socket->sendData(dataOf("a"), loopback4(peer.port()), -1, 1);
  client.socket->sendData(dataOf("b"), loopback4(peer.port()), -1, 2);
  // Called while the datagrams may still be queued. The close has to take its place behind them,
  // hence the order send, send, close.
  client.socket->closeAfterSending();
  ASSERT_TRUE(client.delegate->waitFor("close"));
  EXPECT_EQ(client.delegate->kinds(), (std::vector<std::string>{"send", "send", "close"}));
  // A close that was asked for carries no error, unlike one caused by a failing descriptor.
  EXPECT_FALSE(client.delegate->eventsOf("close")[0].error);

  // With nothing queued the close is immediate; a closed socket can be used again.
  ASSERT_TRUE(client.socket->bindToAddress(loopback4(0)));
  client.socket->closeAfterSending();
  ASSERT_TRUE(client.delegate->waitFor("close", 2));
}

TEST(QueuedUdpSocketTest, CloseDropsQueuedDatagramsWithoutCallbacks) {
  Client client;
  auto& socket = *client.socket;
  ASSERT_TRUE(socket.bindToAddress(loopback4(0)));
  // The filter holds the first datagram until the test lets it go.
  platform::DispatchSemaphore release(0);
  const auto filterQueue = platform::DispatchQueue::createSerial("test.filter");
  // The filter is asynchronous so that the socket queue stays free while it waits; otherwise the
  // close could not run before the release.
  socket.setSendFilter(
      [&](const Bytes&, const Bytes&, long) {
        release.wait();
        return true;
      },
      filterQueue, true);
  for (long tag = 1; tag <= 3; ++tag) socket.sendData(dataOf("held"), loopback4(9), -1, tag);
  // Lets the socket queue take up the first datagram before the close, so that one datagram is
  // with the filter and two are still queued.
  socket.performBlock([] {});
  socket.close();
  // The order matters: release the filter, wait until it has returned, let the socket queue handle
  // its late answer, then run callbacks. One signal is enough because the two other datagrams must
  // not reach the filter after the close; if one did, the sync would hang.
  release.signal();
  filterQueue->sync([] {});
  socket.performBlock([] {});
  client.delegate->drain();
  EXPECT_EQ(client.delegate->kinds(), (std::vector<std::string>{"close"}));
}

TEST(QueuedUdpSocketTest, AddressIsChosenAmongTheFamiliesTheSocketCanUse) {
  PythonUdpPeer peer(false, "127.0.0.1");
  Client client;
  auto& socket = *client.socket;
  // Bound to IPv4 only, yet preferring IPv6: "localhost" gives both, and IPv4 must be taken.
  ASSERT_TRUE(socket.bindToAddress(loopback4(0)));
  // A preference only orders the families still in use; it must not bring back the one that the
  // bind gave up.
  socket.setPreferIPv6();
  socket.sendData(dataOf("via IPv4"), "localhost", peer.port(), -1, 1);
  ASSERT_TRUE(client.delegate->waitFor("send"));
  ASSERT_TRUE(peer.waitForDatagrams(1));
  EXPECT_EQ(peer.received()[0], "127.0.0.1 " + std::to_string(socket.localPort()) + " via IPv4");

  // From here on, three unusable destinations each come back through notSend under their own tag,
  // and the socket goes on to the next datagram.
  socket.sendData(dataOf("x"), "", 9, -1, 2);  // no host to look up
  ASSERT_TRUE(client.delegate->waitFor("notSend"));
  EXPECT_EQ(client.delegate->eventsOf("notSend")[0].error->code(), Err::kBadParamError);
  socket.sendData(dataOf("x"), Bytes{1, 2, 3}, -1, 3);  // not an address
  ASSERT_TRUE(client.delegate->waitFor("notSend", 2));
  EXPECT_EQ(client.delegate->eventsOf("notSend")[1].error->localizedDescription(),
            "A valid IPv4 or IPv6 address was not given");
  socket.sendData(dataOf("x"), 4);  // no destination at all
  ASSERT_TRUE(client.delegate->waitFor("notSend", 3));
  EXPECT_EQ(client.delegate->eventsOf("notSend")[2].error->localizedDescription(),
            "You must specify destination of packet for a non-connected socket");
}

TEST(QueuedUdpSocketTest, RawDescriptorsAndStreamsOnTheSocketQueueOnly) {
  Client client;
  auto& socket = *client.socket;
  EXPECT_FALSE(socket.enableBackgroundingOnSockets());
  std::shared_ptr<platform::SocketStream> stream;
  socket.performBlock([&] { stream = socket.readStream(); });
  EXPECT_FALSE(stream);  // no descriptor yet
  ASSERT_TRUE(socket.bindToPort(0));
  // The socket is bound and has descriptors, but this call is made off the socket queue and so
  // gets -1.
  EXPECT_EQ(socket.socketFD(), -1);
  int fd = -1, fd4 = -1;
  std::shared_ptr<platform::SocketStream> again, write;
  // The results are gathered inside the block, where the accessors answer, and compared after it
  // has returned.
  socket.performBlock([&] {
    fd = socket.socketFD();
    fd4 = socket.socket4FD();
    stream = socket.readStream();
    again = socket.readStream();
    write = socket.writeStream();
  });
  EXPECT_GE(fd, 0);
  // Both families are open here, and socketFD picks the IPv4 descriptor.
  EXPECT_EQ(fd, fd4);
  ASSERT_TRUE(stream);
  // The second request must return the stream already made, not a new one on the same descriptor.
  EXPECT_EQ(stream, again);
  EXPECT_EQ(write->direction(), platform::SocketStream::Direction::kWrite);
  EXPECT_FALSE(stream->shouldCloseNativeSocket());

  // A stream closed by its user leaves the descriptor to the socket.
  stream->open();
  stream->close();
  PythonUdpPeer peer(false, "127.0.0.1");
  socket.sendData(dataOf("still open"), loopback4(peer.port()), -1, 1);
  ASSERT_TRUE(peer.waitForDatagrams(1));
  socket.close();
  // Closing the socket closes the streams it handed out, including this one, which the test still
  // holds.
  EXPECT_EQ(write->status(), platform::SocketStream::Status::kClosed);

  Client ipv6;
  ASSERT_TRUE(ipv6.socket->bindToAddress(loopback6(0)));
  int fd6 = -1;
  ipv6.socket->performBlock([&] {
    // Only the IPv6 descriptor is open in this socket, so socketFD falls back to it.
    fd = ipv6.socket->socketFD();
    fd6 = ipv6.socket->socket6FD();
  });
  EXPECT_GE(fd6, 0);
  EXPECT_EQ(fd, fd6);
}

TEST(QueuedUdpSocketTest, AddressHelpersReadBothFamilies) {
  std::string host;
  uint16_t port = 0;
  QueuedUdpAddressFamily family{};
  EXPECT_TRUE(QueuedUdpSocket::getHost(&host, &port, &family, loopback6(443)));
  EXPECT_EQ(host, "::1");
  EXPECT_EQ(port, 443);
  EXPECT_EQ(family, QueuedUdpAddressFamily::kIPv6);
  EXPECT_TRUE(QueuedUdpSocket::isIPv4Address(loopback4(1)));
  Bytes padded = loopback4(80);
  // An IPv4 socket address takes 16 bytes and an IPv6 one 28. The family field decides how the
  // bytes are read, so extra length does no harm.
  padded.resize(28);  // longer than its family needs: still IPv4
  EXPECT_EQ(QueuedUdpSocket::portFromAddress(padded), 80);
  Bytes shortIPv6 = loopback6(80);
  // 20 bytes would be enough for IPv4 but are short of the 28 that the IPv6 family calls for, so
  // there is no host to return.
  shortIPv6.resize(20);
  EXPECT_FALSE(QueuedUdpSocket::hostFromAddress(shortIPv6));
  EXPECT_EQ(QueuedUdpSocket::familyFromAddress(Bytes{}), QueuedUdpAddressFamily::kUnspecified);
}

// Each EXPECT_DEATH runs its statement in a child process, so the test itself continues after the
// stop. The messages are matched because a crash for another reason would otherwise pass too.
TEST(QueuedUdpSocketDeathTest, MisuseStopsTheProgram) {
  // A concurrent queue could run two blocks at once, while the socket's state relies on its queue
  // running one at a time.
  EXPECT_DEATH(QueuedUdpSocket::create({}, nullptr, platform::DispatchQueue::global()),
               "The given socketQueue parameter must not be a concurrent queue.");
  Client client;
  EXPECT_DEATH(
      client.socket->setSendFilter([](const Bytes&, const Bytes&, long) { return true; }, nullptr),
      "Must provide a dispatch_queue in which to run the filter block.");
}

}  // namespace
}  // namespace udptest
