/*
 * Checks multicast and a full send buffer inside a private network namespace, where links,
 * addresses and traffic limits can be changed without touching the host. Each test first runs its
 * ip and tc commands through setUp, then drives a Client whose socket works on the main queue, so
 * waiting means running the main loop. Both tests need root.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "ThirdParty/AsyncSocket/QueuedUdpSocket.h"
#include "ThirdParty/AsyncSocket/tests/UdpTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/net/SocketAddressData.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace udptest {
namespace {

using platform::RunLoop;
using platform::SocketAddressData;

// Sockets of the namespace are opened on this (the main) thread, so the socket queue is the
// main queue here.
class QueuedUdpSocketNamespaceTest : public ::testing::Test {
 protected:
  // Stops at the first command that fails, since later ones build on earlier ones: an address
  // needs its link to exist.
  bool setUp(const std::vector<const char*>& commands) {
    if (!ns.entered()) return false;
    for (const char* command : commands)
      if (!ns.run(command)) return false;
    return true;
  }

  kbtest::ScopedNetworkNamespace ns{platform::format("kb-udp-%d", ::getpid())};
};

TEST_F(QueuedUdpSocketNamespaceTest, JoinsAndLeavesMulticastGroupsOfBothFamilies) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  ASSERT_TRUE(
      setUp({"ip -n %@ link set lo up", "ip -n %@ link add v0 type veth peer name v1",
             "ip -n %@ addr add 10.77.0.1/24 dev v0", "ip -n %@ addr add fd00::1/64 dev v0 nodad",
             "ip -n %@ link set v0 up", "ip -n %@ link set v1 up"}));
  for (const bool ipv6 : {false, true}) {
    SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
    const std::string group = ipv6 ? "ff12::1234" : "239.1.2.3";
    const std::string local = ipv6 ? "fd00::1" : "10.77.0.1";
    PythonUdpPeer sender(ipv6, local);
    sender.command(ipv6 ? "mif6 v0" : "mif4 10.77.0.1");
    Client client(platform::DispatchQueue::main().get());
    auto& socket = *client.socket;
    // In the IPv4 round both families are left enabled, so it is the join that must give up IPv6.
    // In the IPv6 round IPv4 is already off before the bind.
    if (ipv6) socket.setIPv4Enabled(false);
    std::optional<platform::Error> error;
    ASSERT_TRUE(socket.bindToPort(0, &error));
    ASSERT_TRUE(socket.joinMulticastGroup(group, std::string("v0"), &error))
        << error->description();
    EXPECT_FALSE(ipv6 ? socket.isIPv4() : socket.isIPv6());  // one family from now on
    const uint16_t port = socket.localPort();
    ASSERT_TRUE(socket.beginReceiving());
    ASSERT_TRUE(sender.send(group, port, bytesOf("to the group")));
    ASSERT_TRUE(client.delegate->waitFor("receive"));
    EXPECT_EQ(client.delegate->eventsOf("receive")[0].data, "to the group");
    EXPECT_EQ(client.delegate->eventsOf("receive")[0].host, local);

    ASSERT_TRUE(socket.leaveMulticastGroup(group, std::string("v0"), &error));
    ASSERT_TRUE(sender.send(group, port, bytesOf("after leaving")));
    // Sent after the group datagram as a marker: once "direct" arrives as the second datagram, the
    // one sent to the group just before it was not delivered.
    ASSERT_TRUE(sender.send(local, port, bytesOf("direct")));
    ASSERT_TRUE(client.delegate->waitFor("receive", 2));
    EXPECT_EQ(client.delegate->eventsOf("receive")[1].data, "direct");

    // The family given up is refused for each datagram; the socket stays open.
    socket.sendData(dataOf("x"), ipv6 ? "127.0.0.1" : "::1", 9, -1, 1);
    ASSERT_TRUE(client.delegate->waitFor("notSend"));
    EXPECT_EQ(client.delegate->eventsOf("notSend")[0].error->code(), Err::kOtherError);
    EXPECT_FALSE(socket.isClosed());
  }
}

TEST_F(QueuedUdpSocketNamespaceTest, AFullDescriptorIsWaitedForWithinTheTimeOut) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  // Loopback that lets almost nothing through: datagrams pile up and the send buffer fills.
  ASSERT_TRUE(setUp({"ip -n %@ link set lo up",
                     "ip netns exec %@ tc qdisc add dev lo root tbf rate 8bit burst 1600 limit "
                     "10000000"}));
  platform::ScopedManualClock clock;
  PythonUdpPeer peer(false, "127.0.0.1");
  Client client(platform::DispatchQueue::main().get());
  auto& socket = *client.socket;
  const Bytes destination = SocketAddressData::ipv4Loopback(peer.port()).bytes();
  // Binding first gives the socket its descriptor, so the buffer can be filled before anything is
  // queued.
  ASSERT_TRUE(socket.bindToAddress(SocketAddressData::ipv4Loopback(0).bytes()));
  int lastError = 0;
  socket.performBlock([&] {
    const int fd = socket.socket4FD();
    // The system raises so small a size to its own minimum, so the loop below fills the buffer
    // after few datagrams.
    const int smallest = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
    const char filler[64] = {};
    while (::sendto(fd, filler, sizeof filler, MSG_DONTWAIT,
                    reinterpret_cast<const sockaddr*>(destination.data()),
                    static_cast<socklen_t>(destination.size())) >= 0) {
    }
    // Read at once, before another call can change errno. EAGAIN shows that the loop ended because
    // the buffer was full and not for some other failure.
    lastError = errno;
  });
  ASSERT_EQ(lastError, EAGAIN);

  socket.sendData(dataOf("late"), destination, 5, 1);
  socket.sendData(dataOf("patient"), destination, -1, 2);
  // The first datagram has 5 seconds: at 4.9 nothing may be reported yet, and the 0.2 that follow
  // bring the total to 5.1, past the limit.
  RunLoop::main().runFor(4.9);
  EXPECT_TRUE(client.delegate->events().empty());
  RunLoop::main().runFor(0.2);
  ASSERT_EQ(client.delegate->count("notSend"), 1u);
  EXPECT_EQ(*client.delegate->eventsOf("notSend")[0].error, Err::sendTimeoutError());
  EXPECT_EQ(client.delegate->eventsOf("notSend")[0].tag, 1);

  // Without a time-out the datagram waits, without retrying, until the descriptor has room.
  RunLoop::main().runFor(3600);
  EXPECT_EQ(client.delegate->events().size(), 1u);
  // Removing the limit also discards the datagrams held by it, which frees the send buffer and
  // makes the descriptor writable again.
  ASSERT_TRUE(ns.run("ip netns exec %@ tc qdisc del dev lo root"));
  ASSERT_TRUE(client.delegate->waitFor("send"));
  EXPECT_EQ(client.delegate->eventsOf("send")[0].tag, 2);
  EXPECT_FALSE(socket.isClosed());
}

}  // namespace
}  // namespace udptest
