#include "SetupLib/Source/SSDPScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetupLib/Source/SSDPResponse.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "tests/fixtures/SSDPResponder.h"
#include "tests/fixtures/ScopedNetworkNamespace.h"

namespace {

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
  const auto slower = SSDPScanner::create("st", 2.9, 1.0);
  const std::string text(slower->requestData().begin(), slower->requestData().end());
  EXPECT_NE(text.find("\r\nMX: 2\r\n"), std::string::npos);
}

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
  EXPECT_EQ(delegate->usns, (std::vector<std::string>{"uuid:a", "uuid:b"}));
  scanner->stopScan();
  scanner->stopScan();
  EXPECT_FALSE(scanner->isScanning());
}

}  // namespace

namespace {

class LocationDelegate : public SSDPScannerDelegate {
 public:
  void didReceiveScanResponse(const SSDPResponse& response) override {
    locations.push_back(response.location.value_or(""));
  }
  std::vector<std::string> locations;
};

TEST(SSDPScannerNamespaceTest, FindsAResponderOnItsOwnLoopback) {
  KB_REQUIRE_ROOT_FOR_NAMESPACES();
  kbtest::ScopedNetworkNamespace ns(platform::format("kb-ssdp-%d", ::getpid()));
  ASSERT_TRUE(ns.entered());
  ASSERT_TRUE(ns.run("ip -n %@ link set lo up"));
  kbtest::SSDPResponder::Config config;
  config.location = "http://127.0.0.1:8008/ssdp/device-desc.xml";
  config.usn = "uuid:ns-device::urn:dial-multiscreen-org:device:dial:1";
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
