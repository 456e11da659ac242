/*
 * Checks the small helpers for resolved network addresses, Base64 and locale settings against
 * fixed inputs. The address test feeds raw socket address bytes built by the two functions at the
 * top, and the locale tests replace the process environment for the length of a block.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>

#include "SDK/Framework/Classes/PLXDataAdditions.h"
#include "SDK/Framework/Classes/PLXLocaleAdditions.h"
#include "SDK/Framework/Classes/PLXNetServiceAdditions.h"
#include "tests/fixtures/ScopedLocaleEnvironment.h"

namespace {

// Returns the bytes of a sockaddr_in as the resolver would hold them, with the port in network
// byte order.
std::vector<std::uint8_t> ipv4(const char* text, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, text, &address.sin_addr);
  std::vector<std::uint8_t> bytes(sizeof address);
  std::memcpy(bytes.data(), &address, sizeof address);
  return bytes;
}

std::vector<std::uint8_t> ipv6(const char* text, std::uint16_t port) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  ::inet_pton(AF_INET6, text, &address.sin6_addr);
  std::vector<std::uint8_t> bytes(sizeof address);
  std::memcpy(bytes.data(), &address, sizeof address);
  return bytes;
}

TEST(PLXNetServiceAdditionsTest, ExtractsUsableAddressesInOrder) {
  auto truncated = ipv6("fe80::1", 8009);
  // A full sockaddr_in6 takes 28 bytes, so 20 bytes name the IPv6 family but end inside the
  // address.
  truncated.resize(20);
  auto otherFamily = ipv4("192.0.2.5", 8009);
  // On Linux the first two bytes hold the address family, low byte first on little-endian
  // machines; the rest stays a valid IPv4 address, so only the family can rule it out.
  otherFamily[0] = AF_UNIX;
  otherFamily[1] = 0;
  const PLXResolvedAddresses addresses = {
      ipv6("fe80::1:2", 8009), ipv4("192.0.2.4", 0), truncated, otherFamily, {},
      ipv4("192.0.2.5", 8009)};
  // Of six entries the first and last survive: port 0, the cut-off address, the foreign family and
  // the empty entry are skipped. The leading number is 1 for IPv6 and 0 for IPv4.
  EXPECT_EQ(plx_addresses(addresses),
            (std::vector<PLXNSNetServiceAddress>{{1, "fe80::1:2", 8009}, {0, "192.0.2.5", 8009}}));
  EXPECT_EQ(plx_IPv4Address(addresses), PLXNSNetServiceAddress(0, "192.0.2.5", 8009));
  EXPECT_EQ(plx_IPv4Address({ipv6("::1", 8009)}), std::nullopt);
}

TEST(PLXDataAdditionsTest, Base64PadsRemainders) {
  const std::vector<std::uint8_t> data = {'a', 'b', 'c', 'd'};
  // One byte leaves two padding signs, two bytes leave one and three leave none.
  EXPECT_EQ(plx_base64EncodedString(std::span(data).first(1)), "YQ==");
  EXPECT_EQ(plx_base64EncodedString(std::span(data).first(2)), "YWI=");
  EXPECT_EQ(plx_base64EncodedString(std::span(data).first(3)), "YWJj");
  EXPECT_EQ(plx_base64EncodedString({}), "");
}

TEST(PLXLocaleAdditionsTest, ApplicationLocaleAndPreferredLanguage) {
  {
    kbtest::ScopedLocaleEnvironment env("fr", nullptr, "de_CH.UTF-8");
    // The language comes from the first setting and the region from de_CH, giving fr_CH.
    EXPECT_EQ(plx_applicationLocaleIdentifier(), "fr_CH");
    EXPECT_EQ(plx_preferredLanguageCode(), "fr");
    EXPECT_TRUE(plx_isTimeFormat24Hour());
  }
  {
    kbtest::ScopedLocaleEnvironment env(nullptr, nullptr, "C");
    EXPECT_EQ(plx_applicationLocaleIdentifier(), "en_US");
    // The fallback is spelled with an underscore, while a language taken from the environment
    // below comes out with a hyphen.
    EXPECT_EQ(plx_preferredLanguageCode(), "en_US");
  }
  {
    kbtest::ScopedLocaleEnvironment env(nullptr, nullptr, "en_US.UTF-8");
    EXPECT_FALSE(plx_isTimeFormat24Hour());
    EXPECT_EQ(plx_preferredLanguageCode(), "en-US");
  }
}

TEST(PLXLocaleAdditionsTest, CountryCodesAreIsoCodesOnce) {
  const auto codes = plx_countryCodes();
  EXPECT_TRUE(codes.contains("US"));
  EXPECT_TRUE(codes.contains("CH"));
  // 419 is a UN area code for Latin America, which locale data uses as a region although it is no
  // ISO country code.
  EXPECT_FALSE(codes.contains("419"));
  EXPECT_FALSE(codes.contains(""));
}

}  // namespace
