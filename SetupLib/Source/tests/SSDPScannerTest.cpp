/*
 * Follows a search answer from raw text to the scanner's delegate: the parsing, the search request
 * that is sent, and the filter that passes on only live, well-formed answers during a scan. The
 * first tests feed in text directly and need no answering device. The last two use real sockets in
 * a network namespace of their own, which takes root but lets them use the usual SSDP group and
 * port undisturbed. The final one provokes a failed read with a corrupt datagram and then checks
 * that a good answer still gets through.
 */
#include "SetupLib/Source/SSDPScanner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "SetupLib/Source/PlixLogger.h"
#include "SetupLib/Source/SSDPResponse.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/SSDPResponder.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

// A response text and what parsing must make of it. An expiration of 0 stands both for a missing
// or unreadable max-age and for a real 0.
struct ResponseCase {
  const char* name;
  std::string text;
  bool ok;
  std::optional<std::string> usn;
  std::int32_t expiration;
  std::optional<std::string> notification;
};

TEST(SSDPResponseTest, ParsesStatusHeadersMaxAgeAndUsn) {
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  // Header names match in either case, but a space must follow the colon: "USN:uuid:abc::x" gives
  // no USN. The USN ends at the first "::", so "abc::def::ghi" gives "abc", and without a "::"
  // there is none. A space may come after the equals sign of max-age but not before it. Of
  // repeated headers the last wins. Lines end only at CR LF, so a text with bare LF doesn't even
  // have a good status.
  const ResponseCase cases[] = {
      {"plain", ok + "CACHE-CONTROL: max-age=1800\r\nUSN: uuid:abc::urn:x\r\n\r\n", true,
       "uuid:abc", 1800, std::nullopt},
      {"header case", ok + "Cache-Control: no-cache, max-age=1800\r\nusn: uuid:abc::x\r\n", true,
       "uuid:abc", 1800, std::nullopt},
      {"spaces around equals", ok + "CACHE-CONTROL: max-age = 1800\r\n", true, std::nullopt, 0,
       std::nullopt},
      {"space after equals", ok + "CACHE-CONTROL: max-age= 60\r\n", true, std::nullopt, 60,
       std::nullopt},
      {"negative", ok + "CACHE-CONTROL: max-age=-5\r\n", true, std::nullopt, -5, std::nullopt},
      {"usn without separator", ok + "USN: uuid:abc\r\n", true, std::nullopt, 0, std::nullopt},
      {"usn without prefix", ok + "USN: abc::def::ghi\r\n", true, "abc", 0, std::nullopt},
      {"nts", ok + "NTS: ssdp:byebye\r\n", true, std::nullopt, 0, "ssdp:byebye"},
      {"no space after colon", ok + "USN:uuid:abc::x\r\n", true, std::nullopt, 0, std::nullopt},
      {"repeated header", ok + "USN: a::x\r\nUSN: b::x\r\n", true, "b", 0, std::nullopt},
      {"bare LF lines", "HTTP/1.1 200 OK\nUSN: a::x\n", false, std::nullopt, 0, std::nullopt},
      {"request line", "M-SEARCH * HTTP/1.1\r\nUSN: a::x\r\n", false, "a", 0, std::nullopt},
      {"other status", "HTTP/1.1 404 Not Found\r\n", false, std::nullopt, 0, std::nullopt},
      {"empty", "", false, std::nullopt, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto response = SSDPResponse::SSDPResponseWithHTTPResponse(c.text);
    // Status and headers are parsed independently: the request line case is not OK and still
    // yields the USN "a". Code using a response has to look at both.
    EXPECT_EQ(response.okStatus, c.ok);
    EXPECT_EQ(response.usn, c.usn);
    EXPECT_EQ(response.expiration, c.expiration);
    EXPECT_EQ(response.notification, c.notification);
  }
  const auto full = SSDPResponse::SSDPResponseWithHTTPResponse(
      ok +
      "LOCATION: http://10.0.0.2:8008/ssdp/device-desc.xml\r\nST:  st \r\nDATE: d\r\n"
      "SERVER: s\r\n");
  EXPECT_EQ(full.location, "http://10.0.0.2:8008/ssdp/device-desc.xml");
  // Only one space after the colon belongs to the separator. The second one and the trailing one
  // stay in the value.
  EXPECT_EQ(full.searchTarget, " st ");  // untrimmed
  EXPECT_EQ(full.date, "d");
  EXPECT_EQ(full.server, "s");
  EXPECT_EQ(full.bootID, std::nullopt);
}

TEST(SSDPScannerTest, RequestIsTheSearchByteForByte) {
  const auto scanner = SSDPScanner::create("urn:dial-multiscreen-org:device:dial:1", 1.0, 1.0);
  const std::string expected =
      "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMan: \"ssdp:discover\"\r\n"
      "MX: 1\r\nST: urn:dial-multiscreen-org:device:dial:1\r\n\r\n";
  EXPECT_EQ(std::string(scanner->requestData().begin(), scanner->requestData().end()), expected);
  // MX carries whole seconds, and the fraction is cut off, not rounded: 2.9 becomes 2.
  const auto slower = SSDPScanner::create("st", 2.9, 1.0);
  const std::string text(slower->requestData().begin(), slower->requestData().end());
  EXPECT_NE(text.find("\r\nMX: 2\r\n"), std::string::npos);
}

// Collects the USNs it is handed. It dereferences usn unchecked and so relies on the scanner to
// hold back answers without one.
class CollectingDelegate : public SSDPScannerDelegate {
 public:
  void didReceiveScanResponse(const SSDPResponse& response) override {
    usns.push_back(*response.usn);
  }
  std::vector<std::string> usns;
};

TEST(SSDPScannerTest, OnlyLiveWellFormedAnswersReachTheDelegateWhileScanning) {
  // A group nobody else uses, on loopback, so that no search leaves the machine.
  const auto scanner = SSDPScanner::create("st", 1.0, 1.0, {"239.255.255.77", 9, "127.0.0.1"});
  const auto delegate = std::make_shared<CollectingDelegate>();
  scanner->setDelegate(delegate);
  const auto socket = AsyncUDPSocket::create();
  // Calls the scanner's receive callback in the socket's place, so nothing has to travel over a
  // network. The result is true whenever a scan is running, even for an answer that is then
  // dropped.
  const auto offer = [&](const std::string& text) {
    return scanner->onUDPSocketDidReceiveData(*socket, {text.begin(), text.end()}, 1, "h", 1);
  };
  const std::string ok = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=60\r\n";
  EXPECT_FALSE(offer(ok + "USN: uuid:idle::x\r\n"));  // no scan running
  scanner->startScan();
  EXPECT_TRUE(offer(ok + "USN: uuid:a::x\r\n"));
  EXPECT_TRUE(offer(ok + "USN: uuid:b::x\r\nNTS: ssdp:alive\r\n"));
  EXPECT_TRUE(offer(ok + "USN: uuid:c::x\r\nNTS: ssdp:byebye\r\n"));
  EXPECT_TRUE(offer("HTTP/1.1 200 OK\r\nUSN: uuid:d::x\r\n"));
  EXPECT_TRUE(offer("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=0\r\nUSN: uuid:e::x\r\n"));
  EXPECT_TRUE(offer(ok + "USN: uuid:f\r\n"));
  EXPECT_TRUE(offer(ok + "USN: uuid:\xc3\xa9::x\r\n"));  // not ASCII
  // Dropped are c for its byebye, d and e for an expiration of 0, f for a USN without "::", and
  // the last for its non-ASCII USN. As each of them returned true, only this list tells them from
  // the accepted ones.
  EXPECT_EQ(delegate->usns, (std::vector<std::string>{"uuid:a", "uuid:b"}));
  scanner->stopScan();
  scanner->stopScan();
  EXPECT_FALSE(scanner->isScanning());
}

}  // namespace

namespace {

// Records an empty string for an answer without a location, so that a waiting test still notices
// its arrival.
class LocationDelegate : public SSDPScannerDelegate {
 public:
  void didReceiveScanResponse(const SSDPResponse& response) override {
    locations.push_back(response.location.value_or(""));
  }
  std::vector<std::string> locations;
};

TEST(SSDPScannerNamespaceTest, FindsAResponderOnItsOwnLoopback) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  // The process id in the name keeps test runs going on at the same time from sharing a namespace.
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-ssdp-%d", ::getpid()));
  ASSERT_TRUE(ns.entered());
  // The loopback interface of a new namespace is down, and nothing could be sent over it before
  // this.
  ASSERT_TRUE(ns.run("ip -n %@ link set lo up"));
  kbtest::SSDPResponder::Config config;
  config.location = "http://127.0.0.1:8008/ssdp/device-desc.xml";
  config.usn = "uuid:ns-device::urn:dial-multiscreen-org:device:dial:1";
  // Responder and scanner are created only after the namespace was entered, because a socket
  // belongs to the namespace in which it was opened.
  kbtest::SSDPResponder responder(config);

  const auto scanner = SSDPScanner::create("urn:dial-multiscreen-org:device:dial:1", 1.0, 1.0,
                                           {"239.255.255.250", 1900, "127.0.0.1"});
  const auto delegate = std::make_shared<LocationDelegate>();
  scanner->setDelegate(delegate);
  scanner->startScan();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !delegate->locations.empty(); }, 5));
  EXPECT_EQ(delegate->locations.front(), config.location);
  scanner->stopScan();
}

}  // namespace

namespace {

// A datagram socket of the test on 127.0.0.1, read without blocking.
class LoopbackUdp {
 public:
  // Non-blocking, so that senderPort can be polled from the run loop. If no socket could be
  // opened, fd_ is negative and joinOnLoopback and sendTo return false.
  explicit LoopbackUdp(int type = SOCK_DGRAM, int protocol = 0)
      : fd_(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol)) {}
  ~LoopbackUdp() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  LoopbackUdp(const LoopbackUdp&) = delete;
  LoopbackUdp& operator=(const LoopbackUdp&) = delete;

  bool joinOnLoopback(const std::string& group, std::uint16_t port) {
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ip_mreq membership{};
    inet_pton(AF_INET, group.c_str(), &membership.imr_multiaddr);
    inet_pton(AF_INET, "127.0.0.1", &membership.imr_interface);
    return fd_ >= 0 && setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
           bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0;
  }
  // The port a datagram came from, once one is there.
  std::optional<std::uint16_t> senderPort() const {
    // Takes one datagram off the queue and ignores its content. An empty queue counts as a failed
    // read and gives nullopt, so the caller can simply ask again.
    char buffer[2048];
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    if (::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &length) <
        0)
      return std::nullopt;
    return ntohs(sender.sin_port);
  }
  bool sendTo(std::uint16_t port, const std::string& bytes) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                    sizeof address) == static_cast<ssize_t>(bytes.size());
  }

 private:
  int fd_;
};

// A UDP datagram to 127.0.0.1 whose checksum is wrong, for a raw socket. Longer than the
// kernel checks on arrival, so the socket turns readable and the read itself fails.
std::string corruptUdpDatagram(std::uint16_t port) {
  const std::string payload(200, 'x');
  // The UDP length includes the header of 8 bytes: 8 + 200 = 208, or 0x00d0.
  const auto length = static_cast<std::uint16_t>(8 + payload.size());
  // The header in network byte order: source port 0x9c40, destination port, length and checksum.
  // The checksum stays zero for now, because it has to be computed with its own field as zero.
  std::string datagram = {'\x9c',
                          '\x40',
                          static_cast<char>(port >> 8),
                          static_cast<char>(port),
                          static_cast<char>(length >> 8),
                          static_cast<char>(length),
                          0,
                          0};
  datagram += payload;
  // The right checksum over the pseudo header (127.0.0.1 to 127.0.0.1, UDP) and the datagram.
  std::uint32_t sum = 0x7f00 + 0x0001 + 0x7f00 + 0x0001 + IPPROTO_UDP + length;
  // Adds up big-endian 16-bit words, padding an odd last byte with zero. The loop after it folds
  // the carries back into the low 16 bits until none are left: 0x1fffe becomes 0xfffe + 1 =
  // 0xffff.
  for (std::size_t i = 0; i < datagram.size(); i += 2)
    sum += static_cast<std::uint8_t>(datagram[i]) << 8 |
           (i + 1 < datagram.size() ? static_cast<std::uint8_t>(datagram[i + 1]) : 0);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  // ~sum would be the right checksum; the XOR flips one bit in each of its two bytes, so the
  // receiver's check can't match.
  const auto wrong = static_cast<std::uint16_t>(~sum ^ 0x0101);
  datagram[6] = static_cast<char>(wrong >> 8);
  datagram[7] = static_cast<char>(wrong);
  return datagram;
}

// Keeps the logged messages so that a test can wait for one. Matching by prefix leaves open what
// details follow in the line.
class LogLines : public PlixLoggerDelegate {
 public:
  void logFromFunction(const char*, const std::string& message) override {
    lines.push_back(message);
  }
  bool has(const std::string& prefix) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
  }
  std::vector<std::string> lines;
};

// One failed read must not leave the scan deaf: answers that come later still arrive.
TEST(SSDPScannerNamespaceTest, AnswersStillArriveAfterAFailedRead) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-ssdp-rx-%d", ::getpid()));
  ASSERT_TRUE(ns.entered());
  ASSERT_TRUE(ns.run("ip -n %@ link set lo up"));
  // Stands in for a device listening in the group. The source port of a search it receives is the
  // scanner's own port, which both datagrams below are sent to. It joins before the scan starts,
  // so as not to miss the first search.
  LoopbackUdp searches;
  ASSERT_TRUE(searches.joinOnLoopback("239.255.255.250", 1900));
  const auto log = std::make_shared<LogLines>();
  PlixLogger::sharedInstance().setDelegate(log);

  const auto scanner = SSDPScanner::create("st", 1.0, 1.0, {"239.255.255.250", 1900, "127.0.0.1"});
  const auto delegate = std::make_shared<CollectingDelegate>();
  scanner->setDelegate(delegate);
  scanner->startScan();
  std::optional<std::uint16_t> scannerPort;
  // The condition polls the socket and stores the result in one step, so scannerPort keeps the
  // port of the first search that arrives.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return (scannerPort = searches.senderPort()).has_value(); }, 5));

  LoopbackUdp raw(SOCK_RAW, IPPROTO_UDP);
  // The destination port is already in the UDP header built by corruptUdpDatagram, so the address
  // gets 0; on a raw socket the kernel adds just the IP header.
  ASSERT_TRUE(raw.sendTo(0, corruptUdpDatagram(*scannerPort)));
  // The log line proves that the read has failed before the good answer is sent. Without this wait
  // the test could pass with no failure having come first.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return log->has("socket read error"); }, 5));

  LoopbackUdp device;
  ASSERT_TRUE(device.sendTo(
      *scannerPort, "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=60\r\nUSN: uuid:later::x\r\n\r\n"));
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !delegate->usns.empty(); }, 5));
  EXPECT_EQ(delegate->usns, std::vector<std::string>{"uuid:later"});
  scanner->stopScan();
  // The logger is shared by the whole process, so the delegate is taken out again and later tests
  // don't log into this one.
  PlixLogger::sharedInstance().setDelegate(nullptr);
}

}  // namespace
