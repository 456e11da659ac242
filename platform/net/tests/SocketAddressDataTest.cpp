/*
 * Checks that socket addresses convert correctly between raw sockaddr bytes and a host string with
 * a port. It also checks that interface and host lookups hand back addresses of the same type. The
 * cases use numeric hosts and loopback addresses, and the interface case expects a loopback
 * interface named "lo".
 */
#include "platform/net/SocketAddressData.h"

#include <gtest/gtest.h>

#include "platform/net/DatagramSocket.h"
#include "platform/net/HostLookup.h"
#include "platform/net/NetworkInterfaces.h"

namespace platform {
namespace {

TEST(SocketAddressDataTest, HostAndPortOfBothFamilies) {
  const auto v4 = SocketAddressData::fromNumericHost("192.0.2.7", 8009);
  ASSERT_TRUE(v4);
  EXPECT_TRUE(v4->isIPv4());
  EXPECT_EQ(16u, v4->bytes().size());
  EXPECT_EQ("192.0.2.7", v4->host());
  EXPECT_EQ(8009, v4->port());

  auto v6 = SocketAddressData::ipv6Loopback(1);
  v6.setPort(65535);
  EXPECT_TRUE(v6.isIPv6());
  EXPECT_EQ("::1", v6.host());
  EXPECT_EQ(65535, v6.port());
  EXPECT_FALSE(SocketAddressData::fromNumericHost("not-an-address", 1));
}

TEST(SocketAddressDataTest, ShortOrForeignBytesGiveNoHost) {
  std::string host = "unchanged";
  uint16_t port = 7;
  // An IPv6 sockaddr is longer than 20 bytes, so the cut leaves the family readable but the
  // address incomplete.
  auto truncated = SocketAddressData::ipv6Loopback(80).bytes();
  truncated.resize(20);
  EXPECT_FALSE(hostAndPortFromAddressBytes(truncated, &host, &port));
  EXPECT_FALSE(hostAndPortFromAddressBytes(std::vector<uint8_t>(8), &host, &port));
  // Sixteen bytes is the right length for IPv4, so here the family field alone must cause the
  // refusal.
  EXPECT_FALSE(hostAndPortFromAddressBytes(std::vector<uint8_t>(16, 0xee), &host, &port));
  EXPECT_EQ("unchanged", host);
  EXPECT_TRUE(
      hostAndPortFromAddressBytes(SocketAddressData::ipv4Loopback(443).bytes(), &host, &port));
  EXPECT_EQ("127.0.0.1", host);
  EXPECT_EQ(443, port);
}

TEST(SocketAddressDataTest, InterfacesByNameOrAddress) {
  const auto byName = NetworkInterfaces::addressesOf("lo", 8080);
  ASSERT_TRUE(byName.address4);
  EXPECT_EQ("127.0.0.1", byName.address4->host());
  EXPECT_EQ(8080, byName.address4->port());
  const auto byAddress = NetworkInterfaces::addressesOf("127.0.0.1", 1);
  ASSERT_TRUE(byAddress.address4);
  // The name "lo" may yield both families, but a numeric address selects just its own.
  EXPECT_FALSE(byAddress.address6);
  const auto none = NetworkInterfaces::addressesOf("no-such-interface0", 1);
  EXPECT_FALSE(none.address4 || none.address6);
}

TEST(SocketAddressDataTest, LookupOfNumericHost) {
  const auto found = HostLookup::lookup("127.0.0.1", 99);
  EXPECT_EQ(0, found.errorCode);
  ASSERT_TRUE(found.address4);
  EXPECT_EQ(99, found.address4->port());
  EXPECT_FALSE(resolverErrorText(HostLookup::kNonRecoverableFailure).empty());
}

}  // namespace
}  // namespace platform
